/*
 * Checks the markdown that compute_hover gives for the word under the cursor, against a module
 * built by ModuleBuilder and opened with open_document, so only the text's words and the module's
 * declarations decide the answer. A parameterised table covers each kind of declaration and the
 * lookup order between globals, locals and parameters. Other tests cover where the word is taken
 * from around the cursor and the cases with no document or analysis. They also cover the type_name
 * and scalar_name renderings, whose unhandled kinds must match the front end's debug text.
 */
#include "lsp/hover.h"

#include <gtest/gtest.h>

#include <string>

#include "feature_fixtures.h"

namespace trovik::lsp {
namespace {

using testing::ModuleBuilder;
using testing::open_document;
using wgsl::AddressSpace;
using wgsl::ScalarKind;
using wgsl::ShaderStage;

constexpr const char* kUri = "file:///w/a.wgsl";

// A module with the shapes that hover renders; the text only supplies the
// words under the cursor.
wgsl::Module sample_module() {
    ModuleBuilder b;
    const auto f32 = b.f32();
    const auto vec3 = b.vec(3);
    const auto vec4 = b.vec(4);
    const auto u32 = b.scalar(ScalarKind::Uint);
    const auto light = b.structure("Light", {{"color", vec3, 0}, {"intensity", f32, 12}}, 16);
    // An unnamed struct, so hovering its member names it "struct ?".
    b.structure(std::nullopt, {{"hidden", u32, 4}}, 8);
    b.entry_point("vs", ShaderStage::Vertex, {{"p", vec3}}, vec4);
    // A mesh stage shows as "@unknown" in the signature, while its parameter's context shows
    // "@entry".
    b.entry_point("ms", ShaderStage::Mesh, {{"q", u32}});
    b.function("f");
    // Both first and second have a local "t"; hover must name the earlier one, first, with type
    // f32.
    b.function("first", {}, std::nullopt, {{"t", f32}});
    // The parameter "shared" loses in hover to the workgroup global of the same name declared
    // below.
    b.function("second", {{"shared", f32}}, std::nullopt, {{"t", u32}});
    // The empty argument name leaves it unnamed, and it renders as "_".
    b.function("blend", {{"a", vec3}, {"", f32}}, vec3);
    b.global("light", AddressSpace::Uniform, light, wgsl::ResourceBinding{0, 1});
    b.global("counter", AddressSpace::Private, u32);
    b.global("buf", AddressSpace::Storage, u32);
    b.global("shared", AddressSpace::WorkGroup, f32);
    // Task payload is not among the hover's address-space names and renders as var<other>.
    b.global("payload", AddressSpace::TaskPayload, f32);
    b.constant("N", u32);
    // Overrides are not looked up, so hovering "scale" gives nothing.
    b.override_constant("scale", f32);
    return b.take();
}

// Opens the text with the sample module or with no module. It also checks that every answer is
// markdown with no range.
std::optional<std::string> hover_at(const std::string& text, std::uint32_t line, std::uint32_t character,
                                    bool with_module = true) {
    Workspace workspace{""};
    open_document(workspace, kUri, text, with_module ? std::optional(sample_module()) : std::nullopt);
    auto hover = compute_hover(workspace, kUri, line, character);
    if (!hover) return std::nullopt;
    EXPECT_EQ(hover->contents.kind, MarkupKind::markdown);
    EXPECT_FALSE(hover->range);
    return hover->contents.value;
}

struct HoverCase {
    const char* name;
    std::string word;  // the whole line; the cursor stands on its first byte
    std::optional<std::string> expected;
};

class HoverTextTest : public ::testing::TestWithParam<HoverCase> {};

TEST_P(HoverTextTest, Markdown) { EXPECT_EQ(hover_at(GetParam().word, 0, 0), GetParam().expected); }

// "light_" is one word, so it does not match the global light, and "Vs" fails because names match
// case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoverTextTest,
    ::testing::Values(
        HoverCase{"VertexEntryPoint", "vs", "```wgsl\n@vertex\nfn vs(p: vec3<f32>) -> vec4<f32>\n```"},
        HoverCase{"MeshEntryPoint", "ms", "```wgsl\n@unknown\nfn ms(q: u32)\n```"},
        HoverCase{"FunctionWithoutArguments", "f", "```wgsl\nfn f()\n```"},
        HoverCase{"FunctionWithUnnamedArgument", "blend", "```wgsl\nfn blend(a: vec3<f32>, _: f32) -> vec3<f32>\n```"},
        HoverCase{"Struct", "Light",
                  "```wgsl\nstruct Light {\n    color: vec3<f32>,  // offset: 0\n    intensity: f32,  // offset: 12\n}"
                  "\n```\nSize: 16 bytes"},
        HoverCase{"Member", "intensity", "```wgsl\nintensity: f32\n```\n\nfield of `struct Light` (offset 12)"},
        HoverCase{"MemberOfUnnamedStruct", "hidden", "```wgsl\nhidden: u32\n```\n\nfield of `struct ?` (offset 4)"},
        HoverCase{"UniformWithBinding", "light", "```wgsl\nvar<uniform> light: Light\n```\n\n@group(0) @binding(1)"},
        HoverCase{"PrivateWithoutBinding", "counter", "```wgsl\nvar<private> counter: u32\n```"},
        HoverCase{"Storage", "buf", "```wgsl\nvar<storage> buf: u32\n```"},
        HoverCase{"SpaceBeyondTable", "payload", "```wgsl\nvar<other> payload: f32\n```"},
        HoverCase{"Constant", "N", "```wgsl\nconst N: u32\n```"},
        // A global wins over a parameter of the same name.
        HoverCase{"GlobalBeforeParameter", "shared", "```wgsl\nvar<workgroup> shared: f32\n```"},
        // The first function in module order that has a local 't'.
        HoverCase{"LocalOfFirstFunction", "t", "```wgsl\nvar t: f32  // local\n```\n\nin `fn first`"},
        HoverCase{"ParameterOfVertexEntry", "p", "```wgsl\np: vec3<f32>  // parameter\n```\n\nin `@vertex fn vs`"},
        HoverCase{"ParameterOfMeshEntry", "q", "```wgsl\nq: u32  // parameter\n```\n\nin `@entry fn ms`"},
        HoverCase{"OverrideNotLookedUp", "scale", std::nullopt},
        HoverCase{"CaseCounts", "light_", std::nullopt},
        HoverCase{"UnknownWord", "Vs", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// On "fn vs() {", columns 3 and 4 lie in "vs" and column 5 is the "(" just after it, so a word
// ending at the cursor counts. Column 8 has a blank before it, so there is no word.
TEST(HoverTest, WordAroundTheCursor) {
    const std::string line = "fn vs() {";
    const std::string vs = "```wgsl\n@vertex\nfn vs(p: vec3<f32>) -> vec4<f32>\n```";
    EXPECT_EQ(hover_at(line, 0, 3), vs);
    EXPECT_EQ(hover_at(line, 0, 4), vs);
    EXPECT_EQ(hover_at(line, 0, 5), vs);  // on the "(" right after the word
    EXPECT_EQ(hover_at(line, 0, 2), std::nullopt);  // the blank takes "fn", which names nothing
    EXPECT_EQ(hover_at(line, 0, 8), std::nullopt);  // "{" after a blank: no word
    // Column 4 is past the end of "x vs", and nothing is returned there.
    EXPECT_EQ(hover_at("x vs", 0, 4), std::nullopt);  // at the end of the line
    EXPECT_EQ(hover_at("\nvs", 1, 0), vs);
    EXPECT_EQ(hover_at("vs\n", 1, 0), std::nullopt);  // no such line
    EXPECT_EQ(hover_at("vs\r\n", 0, 2), std::nullopt);  // the "\r" is not part of the line
    // A cursor inside "é" stands at its start, right after "vs".
    EXPECT_EQ(hover_at("vs\xC3\xA9", 0, 3), vs);
}

// Covers three empty cases: no open document, an analysis without a module, and an open document
// that has no analysis entry.
TEST(HoverTest, NothingWithoutDocumentOrModule) {
    Workspace workspace{""};
    EXPECT_FALSE(compute_hover(workspace, kUri, 0, 0));
    EXPECT_EQ(hover_at("vs", 0, 0, false), std::nullopt);
    workspace.documents[kUri] = "vs";  // open, but never analysed
    EXPECT_FALSE(compute_hover(workspace, kUri, 0, 0));
}

// MatrixType's first two values print in that order, so {2, 3} with width 2 gives mat2x3<f16>. An
// override-sized array prints without a count, like a runtime one.
TEST(HoverTest, TypeNames) {
    ModuleBuilder b;
    const auto f32 = b.f32();
    const auto u32 = b.scalar(ScalarKind::Uint);
    const auto vec3 = b.vec(3);
    const auto mat = b.type(wgsl::MatrixType{4, 4, {ScalarKind::Float, 4}});
    const auto mat23h = b.type(wgsl::MatrixType{2, 3, {ScalarKind::Float, 2}});
    const auto fixed = b.type(wgsl::ArrayType{f32, wgsl::ArraySizeConstant{4}, 4});
    const auto runtime = b.type(wgsl::ArrayType{u32, wgsl::ArraySizeRuntime{}, 4});
    const auto overridden = b.type(wgsl::ArrayType{vec3, wgsl::ArraySizeOverride{0}, 16});
    const auto nested = b.type(wgsl::ArrayType{fixed, wgsl::ArraySizeConstant{2}, 16});
    const auto light = b.structure("Light", {{"c", vec3, 0}}, 16);
    const auto of_structs = b.type(wgsl::ArrayType{light, wgsl::ArraySizeRuntime{}, 16});
    const auto atomic = b.type(wgsl::AtomicType{{ScalarKind::Sint, 4}});
    const auto unnamed = b.structure(std::nullopt, {{"c", f32, 0}}, 4);
    const auto& module = b.module();

    EXPECT_EQ(type_name(module, vec3), "vec3<f32>");
    EXPECT_EQ(type_name(module, mat), "mat4x4<f32>");
    EXPECT_EQ(type_name(module, mat23h), "mat2x3<f16>");
    EXPECT_EQ(type_name(module, fixed), "array<f32, 4>");
    EXPECT_EQ(type_name(module, runtime), "array<u32>");
    EXPECT_EQ(type_name(module, overridden), "array<vec3<f32>>");
    EXPECT_EQ(type_name(module, nested), "array<array<f32, 4>, 2>");
    // A named struct prints by its name inside an array.
    EXPECT_EQ(type_name(module, of_structs), "array<Light>");
    // Other kinds fall to the front end's debug text.
    EXPECT_EQ(type_name(module, atomic), wgsl::debug_type_inner(module, module.types[atomic].inner));
    EXPECT_EQ(type_name(module, unnamed), wgsl::debug_type_inner(module, module.types[unnamed].inner));
}

// Width 8 and the abstract kinds have no name of their own here and must fall back to
// debug_scalar.
TEST(HoverTest, ScalarNames) {
    using S = wgsl::Scalar;
    EXPECT_EQ(scalar_name(S{ScalarKind::Sint, 4}), "i32");
    EXPECT_EQ(scalar_name(S{ScalarKind::Uint, 4}), "u32");
    EXPECT_EQ(scalar_name(S{ScalarKind::Float, 2}), "f16");
    EXPECT_EQ(scalar_name(S{ScalarKind::Float, 4}), "f32");
    EXPECT_EQ(scalar_name(S{ScalarKind::Bool, 1}), "bool");
    for (const S other : {S{ScalarKind::Sint, 8}, S{ScalarKind::Uint, 8}, S{ScalarKind::Float, 8},
                          S{ScalarKind::AbstractInt, 8}, S{ScalarKind::AbstractFloat, 8}}) {
        EXPECT_EQ(scalar_name(other), wgsl::debug_scalar(other));
    }
}

}  // namespace
}  // namespace trovik::lsp
