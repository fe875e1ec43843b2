// The module lists built for a shader with every kind of declaration.

#include <set>

#include <gtest/gtest.h>

#include "wgsl/front_end.h"
#include "wgsl/module_detail.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

// The shader has one of each module-scope declaration kind. Every span checked below is a byte
// offset into this exact text, so editing it shifts those spans.
constexpr std::string_view kShader = R"(enable f16;
struct Light { color: vec3<f32>, intensity: f32 }
alias Color = vec4<f32>;
const SCALE = 2;
const HALF: f32 = 0.5;
override quality: u32 = 3u;
@id(7) override gain = 1.0;
@group(0) @binding(1) var<uniform> light: Light;
@group(0) @binding(2) var<storage, read_write> data: array<u32>;
@group(1) @binding(0) var tex: texture_2d<f32>;
@group(1) @binding(1) var samp: sampler;
var<private> counter: i32;
var<workgroup> tile: array<f32, 64>;
fn shade(c: Color, k: f32) -> Color {
  var acc = c * k;
  let t = 1;
  if (true) { var inner: u32; inner = 1u; }
  return acc;
}
@fragment fn fs(@location(0) uv: vec2<f32>) -> @location(0) vec4<f32> {
  var s = textureSample(tex, samp, uv);
  return shade(s, light.intensity * HALF);
}
@compute @workgroup_size(8, 8) fn cs(@builtin(global_invocation_id) id: vec3<u32>) {
  data[id.x] = u32(SCALE) + u32(counter);
  tile[0] = f32(quality) * gain;
}
)";

class ModuleLists : public ::testing::Test {
protected:
    // If the parse fails, the fatal assertion stops SetUp and the test body does not run on an
    // empty module.
    void SetUp() override {
        auto parsed = parse(kShader);
        ASSERT_TRUE(parsed) << parsed.error().message;
        // The parsed module is moved in. Its names view the source text that the module keeps, as
        // the copy test below relies on.
        module = std::move(*parsed);
    }
    // Types are compared by their printed text, not by handle, so the checks do not depend on the
    // order of the type table.
    std::string name_of(TypeHandle t) const { return type_text(module.types, t); }
    // kShader is a constexpr string_view with static storage, so the returned slice stays valid.
    std::string_view text(Span span) const { return kShader.substr(span.start, span.end - span.start); }
    Module module;
};

TEST_F(ModuleLists, ConstantsAndOverrides) {
    // Only module-scope consts are listed. The `let t` inside shade does not appear.
    ASSERT_EQ(module.constants.size(), 2u);
    EXPECT_EQ(module.constants[0].name, "SCALE");
    EXPECT_EQ(name_of(module.constants[0].type), "i32");  // concretized from AbstractInt
    EXPECT_EQ(name_of(module.constants[1].type), "f32");
    EXPECT_TRUE(text(module.constants[1].span).starts_with("const HALF"));

    ASSERT_EQ(module.overrides.size(), 2u);
    EXPECT_EQ(module.overrides[0].name, "quality");
    // quality has no @id attribute, so its id is empty.
    EXPECT_EQ(module.overrides[0].id, std::nullopt);
    EXPECT_EQ(name_of(module.overrides[0].type), "u32");
    EXPECT_EQ(module.overrides[1].id, 7u);
    // gain's initializer 1.0 is an AbstractFloat and is stored as f32.
    EXPECT_EQ(name_of(module.overrides[1].type), "f32");
}

// Globals are checked in declaration order. The uniform is read-only without saying so, the
// texture and sampler go to the handle space, and private and workgroup variables are read_write
// with no binding.
TEST_F(ModuleLists, GlobalVariables) {
    struct Expected {
        const char* name;
        AddressSpace space;
        AccessMode access;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> binding;
        const char* type;
    } expected[] = {
        {"light", AddressSpace::Uniform, AccessMode::Read, std::pair{0u, 1u}, "Light"},
        {"data", AddressSpace::Storage, AccessMode::ReadWrite, std::pair{0u, 2u}, "array<u32>"},
        {"tex", AddressSpace::Handle, AccessMode::Read, std::pair{1u, 0u}, "texture_2d<f32>"},
        {"samp", AddressSpace::Handle, AccessMode::Read, std::pair{1u, 1u}, "sampler"},
        {"counter", AddressSpace::Private, AccessMode::ReadWrite, std::nullopt, "i32"},
        {"tile", AddressSpace::WorkGroup, AccessMode::ReadWrite, std::nullopt, "array<f32, 64>"},
    };
    ASSERT_EQ(module.global_variables.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const GlobalVariable& g = module.global_variables[i];
        EXPECT_EQ(g.name, expected[i].name);
        EXPECT_EQ(g.space, expected[i].space) << expected[i].name;
        EXPECT_EQ(g.access, expected[i].access) << expected[i].name;
        EXPECT_EQ(name_of(g.type), expected[i].type);
        // Binding presence is asserted first, so the following dereferences never touch an empty
        // optional.
        ASSERT_EQ(g.binding.has_value(), expected[i].binding.has_value()) << expected[i].name;
        if (g.binding) {
            EXPECT_EQ(g.binding->group, expected[i].binding->first);
            EXPECT_EQ(g.binding->binding, expected[i].binding->second);
        }
        // A global's span must at least contain its name.
        EXPECT_TRUE(text(g.span).find(expected[i].name) != std::string_view::npos);
    }
}

TEST_F(ModuleLists, FunctionsAndEntryPoints) {
    // Only shade is listed here; fs and cs carry stage attributes and appear in entry_points
    // instead.
    ASSERT_EQ(module.functions.size(), 1u);
    const Function& shade = module.functions[0];
    EXPECT_EQ(shade.name, "shade");
    ASSERT_EQ(module.arguments_of(shade).size(), 2u);
    EXPECT_EQ(module.name_of(module.arguments_of(shade)[0]), "c");
    EXPECT_EQ(name_of(module.arguments_of(shade)[0].type), "vec4<f32>");  // the alias names no type
    EXPECT_EQ(name_of(module.arguments_of(shade)[1].type), "f32");
    ASSERT_TRUE(shade.result);
    EXPECT_EQ(name_of(shade.result->type), "vec4<f32>");
    // Only `var`s, nested ones included, in order.
    ASSERT_EQ(module.local_variables_of(shade).size(), 2u);
    EXPECT_EQ(module.name_of(module.local_variables_of(shade)[0]), "acc");
    EXPECT_EQ(name_of(module.local_variables_of(shade)[0].type), "vec4<f32>");
    EXPECT_EQ(module.name_of(module.local_variables_of(shade)[1]), "inner");
    EXPECT_EQ(name_of(module.local_variables_of(shade)[1].type), "u32");
    EXPECT_TRUE(text(shade.span).starts_with("fn shade"));

    ASSERT_EQ(module.entry_points.size(), 2u);
    EXPECT_EQ(module.entry_points[0].name, "fs");
    EXPECT_EQ(module.entry_points[0].stage, ShaderStage::Fragment);
    ASSERT_EQ(module.arguments_of(module.entry_points[0].function).size(), 1u);
    EXPECT_EQ(name_of(module.arguments_of(module.entry_points[0].function)[0].type), "vec2<f32>");
    ASSERT_EQ(module.local_variables_of(module.entry_points[0].function).size(), 1u);
    // s has no written type, so its type comes from the textureSample call: vec4<f32>.
    EXPECT_EQ(name_of(module.local_variables_of(module.entry_points[0].function)[0].type), "vec4<f32>");
    EXPECT_EQ(module.entry_points[1].name, "cs");
    EXPECT_EQ(module.entry_points[1].stage, ShaderStage::Compute);
    // cs declares no return type, so result is empty.
    EXPECT_FALSE(module.entry_points[1].function.result);
}

TEST_F(ModuleLists, TypesAreStoredOnceAndOnlyStructsAreNamed) {
    std::set<std::string> seen;
    std::size_t structs = 0;
    // Handles run from 0 to size - 1, so every stored type is visited.
    for (TypeHandle t = 0; t < module.types.size(); ++t) {
        const Type& type = module.types[t];
        bool is_struct = std::holds_alternative<StructType>(type.inner);
        EXPECT_EQ(type.name.has_value(), is_struct);
        if (is_struct) {
            ++structs;
            const StructType& s = std::get<StructType>(type.inner);
            // Light is the only struct, so every named type must be it.
            EXPECT_EQ(*type.name, "Light");
            ASSERT_EQ(s.members.size(), 2u);
            EXPECT_EQ(s.members[1].name, "intensity");
            // The vec3<f32> member takes 12 bytes, which puts intensity at offset 12. The struct's
            // 16-byte alignment then rounds the 16 bytes used up to a span of 16.
            EXPECT_EQ(s.members[1].offset, 12u);
            EXPECT_EQ(s.span, 16u);
            EXPECT_EQ(text(s.members[0].span), "color: vec3<f32>");
        }
        // insert().second is false when the same text was already seen, which means two table
        // entries describe one type.
        EXPECT_TRUE(seen.insert(debug_type_inner(module, type.inner)).second)
            << "stored twice: " << debug_type_inner(module, type.inner);
    }
    // Exactly one struct must have been seen.
    EXPECT_EQ(structs, 1u);
}

// Function, entry point, global, constant, override, argument and local
// names view the source text that the module keeps, so a copy's names stay
// readable after the original is gone.
TEST_F(ModuleLists, NamesStayValidInACopyOfTheModule) {
    // The copy is taken first and the original is then replaced, so any name still viewing the
    // original module's storage would no longer be valid.
    const Module copy = module;
    module = Module{};
    ASSERT_EQ(copy.functions.size(), 1u);
    EXPECT_EQ(copy.functions[0].name, "shade");
    ASSERT_EQ(copy.arguments_of(copy.functions[0]).size(), 2u);
    EXPECT_EQ(copy.name_of(copy.arguments_of(copy.functions[0])[1]), "k");
    ASSERT_EQ(copy.local_variables_of(copy.functions[0]).size(), 2u);
    EXPECT_EQ(copy.name_of(copy.local_variables_of(copy.functions[0])[1]), "inner");
    EXPECT_EQ(copy.entry_points[1].function.name, "cs");
    EXPECT_EQ(copy.name_of(copy.arguments_of(copy.entry_points[1].function)[0]), "id");
    EXPECT_EQ(copy.entry_points[0].name, "fs");
    ASSERT_EQ(copy.global_variables.size(), 6u);
    EXPECT_EQ(copy.global_variables[5].name, "tile");
    EXPECT_EQ(copy.constants[1].name, "HALF");
    EXPECT_EQ(copy.overrides[1].name, "gain");
}

// The type that an identifier written as a type names: a predeclared type,
// an alias and a struct.
TEST_F(ModuleLists, IdentifiersUsedAsTypesGiveTheirType) {
    // detail carries the syntax tree and the type of each identifier used as a type.
    const ModuleDetail& detail = *module.detail;
    const SyntaxTree& tree = detail.tree;
    std::vector<std::pair<std::string, std::string>> seen;
    for (const GlobalDecl decl : tree.decls) {
        // Only the parameters and return type of shade are collected, along with the type of
        // light.
        if (const auto* f = std::get_if<FunctionDecl>(&decl.node); f && tree.text(f->name) == "shade") {
            for (const Param p : tree.list(f->params))
                seen.emplace_back(tree.text(p.name), name_of(detail.ident_type(p.type)));
            seen.emplace_back("return", name_of(detail.ident_type(f->return_type)));
        } else if (const auto* v = std::get_if<VarDecl>(&decl.node); v && tree.text(v->name) == "light") {
            seen.emplace_back("light", name_of(detail.ident_type(v->type)));
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"light", "Light"}, {"c", "vec4<f32>"}, {"k", "f32"}, {"return", "vec4<f32>"}};
    EXPECT_EQ(seen, expected);
}

// Bindings and override ids written as const-expressions (a const, an
// expression over one, a parenthesized hex literal) take the values they
// evaluate to, each from its own attribute.
TEST(ModuleListValues, BindingsAndIdsFromConstExpressions) {
    // With G = 2 and B = 3: the first variable gets group 2 and binding 3. The second gets binding
    // 5 from (0x5) and group 4 from G * 2, though written in reverse attribute order. The override
    // gets id 12 from B * 4.
    auto parsed = parse(R"(const G = 2;
const B = G + 1;
@group(G) @binding(B) var<uniform> u: vec4<f32>;
@binding((0x5)) @group(G * 2) var t: texture_2d<f32>;
@id(B * 4) override o: f32;
)");
    ASSERT_TRUE(parsed) << parsed.error().message;
    ASSERT_EQ(parsed->global_variables.size(), 2u);
    ASSERT_TRUE(parsed->global_variables[0].binding);
    EXPECT_EQ(parsed->global_variables[0].binding->group, 2u);
    EXPECT_EQ(parsed->global_variables[0].binding->binding, 3u);
    ASSERT_TRUE(parsed->global_variables[1].binding);
    EXPECT_EQ(parsed->global_variables[1].binding->group, 4u);
    EXPECT_EQ(parsed->global_variables[1].binding->binding, 5u);
    ASSERT_EQ(parsed->overrides.size(), 1u);
    EXPECT_EQ(parsed->overrides[0].id, 12u);
}

}  // namespace
}  // namespace trovik::wgsl
