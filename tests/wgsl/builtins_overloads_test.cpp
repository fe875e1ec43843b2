// Overload resolution of built-in calls, given argument types directly:
// result types (abstract ones included), the parameter types that arguments
// convert to, and which argument an error blames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wgsl/builtins/builtin_call.h"

namespace trovik::wgsl::builtins {
namespace {

// Parses "f32", "vec3<AbstractFloat>", "mat2x3<f16>", ... into the arena.
TypeHandle parse_type(TypeArena& arena, std::string_view text) {
    // Maps a scalar name to its constant. An unknown name records a test failure and falls back to
    // i32, so the caller still gets a type.
    auto scalar = [](std::string_view s) {
        if (s == "bool") return kBool;
        if (s == "i32") return kI32;
        if (s == "u32") return kU32;
        if (s == "f32") return kF32;
        if (s == "f16") return kF16;
        if (s == "AbstractInt") return kAbstractInt;
        if (s == "AbstractFloat") return kAbstractFloat;
        ADD_FAILURE() << "unknown scalar " << s;
        return kI32;
    };
    // Only single-digit sizes and scalar elements are read. For "vec3<AbstractFloat>", text[3]
    // gives 3 and substr(5, size - 6) drops "vec3<" and the closing ">", leaving "AbstractFloat".
    if (text.starts_with("vec")) {
        auto n = static_cast<std::uint8_t>(text[3] - '0');
        return arena.vector(n, scalar(text.substr(5, text.size() - 6)));
    }
    // For "mat2x3<f16>", columns come from text[3] (2) and rows from text[5] (3), and substr(7, 11
    // - 8) yields "f16".
    if (text.starts_with("mat")) {
        auto c = static_cast<std::uint8_t>(text[3] - '0');
        auto r = static_cast<std::uint8_t>(text[5] - '0');
        return arena.matrix(c, r, scalar(text.substr(7, text.size() - 8)));
    }
    return arena.scalar(scalar(text));
}

// Holds everything one resolution needs. args and templates only grow, so each Call serves a
// single resolve and the tests build a fresh one per case.
struct Call {
    TypeArena arena;
    ConstantValue dummy;  // stands for the value of every "const" argument
    std::vector<CallArgument> args;
    std::vector<TypeHandle> templates;

    // `callee` is a name with an optional template argument ("bitcast<f32>");
    // an argument written "const T" is a const-expression of type T.
    std::expected<ResolvedCall, CallError> resolve(std::string_view callee, std::vector<std::string_view> types) {
        // Splits off one template argument. For "bitcast<vec2<f16>>", lt is 7 and the length 18 -
        // 7 - 2 = 9 drops the final ">", giving "vec2<f16>", and the callee becomes "bitcast".
        if (auto lt = callee.find('<'); lt != std::string_view::npos) {
            templates.push_back(parse_type(arena, callee.substr(lt + 1, callee.size() - lt - 2)));
            callee = callee.substr(0, lt);
        }
        for (std::string_view t : types) {
            // The six-character "const " prefix only marks the text. What tells the resolver an
            // argument is a const-expression is the non-null pointer to dummy; nullptr marks a
            // run-time value.
            const bool is_const = t.starts_with("const ");
            if (is_const) t.remove_prefix(6);
            args.push_back(CallArgument{parse_type(arena, t), is_const ? &dummy : nullptr});
        }
        auto function = find_builtin_function(callee);
        // An unknown name blames no argument.
        if (!function) return std::unexpected(CallError{"unknown function", std::nullopt});
        // CallOptions{true} lets subgroup functions resolve; SubgroupFunctionsNeedTheExtension
        // shows that false rejects them.
        return resolve_builtin_call(arena, *function, templates, args, CallOptions{true});
    }
    // Renders a handle from this call's arena as type text, the form the expected strings use.
    std::string text(TypeHandle h) const { return type_text(arena.types(), h); }
};

struct ResultCase {
    const char* callee;
    std::vector<std::string_view> args;
    const char* result;  // the result type's text
};

// The result must exist, so a call returning nothing fails here. max of a const AbstractInt and an
// f32 picks the f32 overload because the constant converts, and transpose of mat2x3 yields mat3x2.
TEST(BuiltinOverloads, PicksTheLowestRankedOverload) {
    const ResultCase cases[] = {
        {"abs", {"const AbstractInt"}, "AbstractInt"},
        {"abs", {"vec2<u32>"}, "vec2<u32>"},
        {"max", {"const AbstractInt", "f32"}, "f32"},
        {"max", {"const AbstractInt", "i32"}, "i32"},
        {"max", {"const AbstractInt", "const AbstractFloat"}, "AbstractFloat"},
        // An abstract parameter needs every argument to be a const-expression.
        {"max", {"AbstractInt", "const AbstractInt"}, "i32"},
        {"clamp", {"vec3<f16>", "vec3<f16>", "vec3<f16>"}, "vec3<f16>"},
        {"log2", {"const AbstractInt"}, "AbstractFloat"},
        // AbstractInt prefers i32 over u32.
        {"countOneBits", {"const AbstractInt"}, "i32"},
        {"dot", {"const vec2<AbstractInt>", "vec2<u32>"}, "u32"},
        {"length", {"vec4<f16>"}, "f16"},
        {"distance", {"vec3<f32>", "vec3<f32>"}, "f32"},
        {"transpose", {"mat2x3<f32>"}, "mat3x2<f32>"},
        {"determinant", {"mat4x4<f32>"}, "f32"},
        {"cross", {"const vec3<AbstractFloat>", "vec3<f32>"}, "vec3<f32>"},
        {"mix", {"vec3<f32>", "vec3<f32>", "const AbstractFloat"}, "vec3<f32>"},
        {"mix", {"f32", "f32", "f32"}, "f32"},
        {"refract", {"vec3<f32>", "vec3<f32>", "const AbstractFloat"}, "vec3<f32>"},
        {"ldexp", {"f32", "const AbstractInt"}, "f32"},
        {"ldexp", {"const AbstractFloat", "const AbstractInt"}, "AbstractFloat"},
        {"frexp", {"vec2<f32>"}, "__frexp_result_vec2_f32"},
        {"frexp", {"const AbstractFloat"}, "__frexp_result_abstract"},
        {"modf", {"f16"}, "__modf_result_f16"},
        {"select", {"const AbstractInt", "i32", "bool"}, "i32"},
        {"select", {"vec2<f32>", "vec2<f32>", "vec2<bool>"}, "vec2<f32>"},
        {"select", {"vec2<f32>", "vec2<f32>", "bool"}, "vec2<f32>"},
        {"all", {"vec3<bool>"}, "bool"},
        {"any", {"bool"}, "bool"},
        {"extractBits", {"i32", "const AbstractInt", "const AbstractInt"}, "i32"},
        {"insertBits", {"vec2<u32>", "vec2<u32>", "u32", "u32"}, "vec2<u32>"},
        {"unpack2x16float", {"u32"}, "vec2<f32>"},
        {"pack4xI8", {"vec4<i32>"}, "u32"},
        {"dot4I8Packed", {"u32", "const AbstractInt"}, "i32"},
        {"dpdxFine", {"vec2<f32>"}, "vec2<f32>"},
        {"quantizeToF16", {"vec4<f32>"}, "vec4<f32>"},
        {"subgroupBallot", {"bool"}, "vec4<u32>"},
        {"subgroupShuffle", {"vec3<f32>", "u32"}, "vec3<f32>"},
        {"bitcast<f32>", {"u32"}, "f32"},
        {"bitcast<f32>", {"const AbstractInt"}, "f32"},
        {"bitcast<u32>", {"const AbstractInt"}, "u32"},
        {"bitcast<vec2<f16>>", {"i32"}, "vec2<f16>"},
        {"bitcast<vec2<u32>>", {"vec4<f16>"}, "vec2<u32>"},
    };
    for (const ResultCase& c : cases) {
        Call call;
        auto r = call.resolve(c.callee, c.args);
        // ASSERT stops at the first failing case, since the next lines dereference r.
        ASSERT_TRUE(r) << c.callee << ": " << r.error().message;
        ASSERT_TRUE(r->result) << c.callee;
        EXPECT_EQ(call.text(*r->result), c.result) << c.callee;
    }
}

// One run-time argument pulls every parameter to vec2<f32> and makes the call non-constant. With
// all three arguments constant, the AbstractFloat argument makes AbstractFloat the common
// parameter type and the call stays const-evaluable.
TEST(BuiltinOverloads, ArgumentsConvertToTheChosenParameters) {
    Call call;
    auto r = call.resolve("clamp", {"vec2<f32>", "const vec2<AbstractInt>", "const vec2<AbstractFloat>"});
    ASSERT_TRUE(r) << r.error().message;
    ASSERT_EQ(r->parameters.size(), 3u);
    for (TypeHandle p : r->parameters) EXPECT_EQ(call.text(p), "vec2<f32>");
    EXPECT_FALSE(r->const_evaluable);

    Call constant;
    auto c = constant.resolve("clamp", {"const AbstractInt", "const AbstractInt", "const AbstractFloat"});
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->const_evaluable);
    EXPECT_EQ(constant.text(c->parameters[0]), "AbstractFloat");
}

struct ErrorCase {
    const char* callee;
    std::vector<std::string_view> args;
    std::optional<std::size_t> blamed;  // the argument the error points at
};

// blamed is nullopt where no single argument is at fault. That covers wrong argument counts (max
// with one or three, workgroupBarrier with one) and calls whose whole signature matches no
// overload.
TEST(BuiltinOverloads, RejectsCallsWithoutAMatchingOverload) {
    const ErrorCase cases[] = {
        {"sqrt", {"i32"}, 0},
        {"sign", {"u32"}, 0},
        {"dpdx", {"i32"}, 0},
        {"quantizeToF16", {"f16"}, 0},
        {"cross", {"vec2<f32>", "vec2<f32>"}, std::nullopt},
        {"determinant", {"mat2x3<f32>"}, 0},
        {"mix", {"vec3<f32>", "vec2<f32>", "f32"}, 1},
        {"clamp", {"vec3<f32>", "vec3<f32>", "vec3<i32>"}, 2},
        {"select", {"f32", "f32", "i32"}, 2},
        {"ldexp", {"f32", "u32"}, 1},
        {"extractBits", {"f32", "u32", "u32"}, std::nullopt},
        {"dot4U8Packed", {"vec4<u32>", "vec4<u32>"}, std::nullopt},
        {"pack4x8unorm", {"vec3<f32>"}, 0},
        {"max", {"f32"}, std::nullopt},
        {"max", {"f32", "f32", "f32"}, std::nullopt},
        {"workgroupBarrier", {"u32"}, std::nullopt},
        {"bitcast<u32>", {"vec2<u32>"}, 0},
        {"bitcast<f16>", {"u32"}, 0},
        {"bitcast<vec3<f32>>", {"vec3<f16>"}, 0},
    };
    for (const ErrorCase& c : cases) {
        Call call;
        auto r = call.resolve(c.callee, c.args);
        // gtest evaluates the streamed message only when the assertion fails, which is when r
        // holds a value, so r->result is never read from an error.
        ASSERT_FALSE(r) << c.callee << " resolved to " << (r->result ? call.text(*r->result) : "nothing");
        EXPECT_EQ(r.error().argument, c.blamed) << c.callee << ": " << r.error().message;
        // The message must name the function. Only the first six characters are searched, so
        // "bitcast<u32>" matches through "bitcas" without its template part, while shorter names
        // such as "sqrt" are searched whole.
        EXPECT_NE(r.error().message.find(std::string(c.callee).substr(0, 6)), std::string::npos) << r.error().message;
    }
}

// A template argument on a function that takes none is rejected, and so is bitcast without one.
// The second call leaves CallOptions at its default.
TEST(BuiltinOverloads, TemplateArguments) {
    Call plain;
    EXPECT_FALSE(plain.resolve("max<f32>", {"f32", "f32"}));
    Call bitcast;
    auto f = find_builtin_function("bitcast");
    ASSERT_TRUE(f);
    TypeHandle u = bitcast.arena.scalar(kU32);
    CallArgument arg{u, nullptr};
    EXPECT_FALSE(resolve_builtin_call(bitcast.arena, *f, {}, std::span(&arg, 1)));
}

// Besides types, a resolved call carries what the validator checks: whether the result must be
// used, the stages allowing the call, how the call site depends on uniformity, and whether the
// result may differ between invocations.
TEST(BuiltinOverloads, PropertiesForTheValidator) {
    Call derivative;
    auto d = derivative.resolve("dpdy", {"f32"});
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->must_use);
    EXPECT_EQ(d->stages, stage_bit(ShaderStage::Fragment));
    EXPECT_EQ(d->call_site, CallSiteUniformity::Derivative);
    EXPECT_TRUE(d->result_non_uniform);

    Call barrier;
    auto b = barrier.resolve("workgroupBarrier", {});
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->result);
    EXPECT_FALSE(b->must_use);
    EXPECT_EQ(b->stages, stage_bit(ShaderStage::Compute));
    EXPECT_EQ(b->call_site, CallSiteUniformity::Required);

    Call shuffle;
    auto s = shuffle.resolve("subgroupShuffleDown", {"f32", "u32"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->call_site, CallSiteUniformity::Subgroup);
    // uniform_argument points at the second argument, the u32.
    EXPECT_EQ(s->uniform_argument, 1u);
    EXPECT_EQ(s->stages, stage_bit(ShaderStage::Fragment) | stage_bit(ShaderStage::Compute));

    Call plain;
    auto p = plain.resolve("abs", {"f32"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stages, kAllStages);
    EXPECT_EQ(p->call_site, CallSiteUniformity::None);
    EXPECT_FALSE(p->result_non_uniform);

    // Loads from a read_write storage texture may see other invocations' stores.
    for (AccessMode access : {AccessMode::Read, AccessMode::ReadWrite}) {
        TypeArena arena;
        TextureType storage{TextureDimension::D2, TextureClass::Storage, kF32, "r32float", access};
        CallArgument args[] = {{arena.texture(storage), nullptr}, {arena.vector(2, kU32), nullptr}};
        auto load = resolve_builtin_call(arena, BuiltinFunction::TextureLoad, {}, args);
        ASSERT_TRUE(load) << load.error().message;
        // Only the read_write access mode marks the loaded value non-uniform; the call site itself
        // has no uniformity need in either mode.
        EXPECT_EQ(load->result_non_uniform, access == AccessMode::ReadWrite);
        EXPECT_EQ(load->call_site, CallSiteUniformity::None);
    }

    // builtin_info reads a function's fixed properties without resolving a call.
    // textureSampleLevel runs in every stage, while atomicAdd is barred from the vertex stage and
    // its result may be discarded.
    EXPECT_EQ(builtin_info(BuiltinFunction::TextureSampleLevel).stages, kAllStages);
    EXPECT_EQ(builtin_info(BuiltinFunction::AtomicAdd).stages & stage_bit(ShaderStage::Vertex), 0);
    EXPECT_FALSE(builtin_info(BuiltinFunction::AtomicAdd).must_use);
    EXPECT_TRUE(builtin_info(BuiltinFunction::AtomicLoad).stages & stage_bit(ShaderStage::Compute));
}

TEST(BuiltinOverloads, SubgroupFunctionsNeedTheExtension) {
    TypeArena arena;
    CallArgument arg{arena.scalar(kF32), nullptr};
    auto off = resolve_builtin_call(arena, BuiltinFunction::SubgroupAdd, {}, std::span(&arg, 1), CallOptions{false});
    ASSERT_FALSE(off);
    EXPECT_NE(off.error().message.find("subgroups"), std::string::npos);
    EXPECT_TRUE(resolve_builtin_call(arena, BuiltinFunction::SubgroupAdd, {}, std::span(&arg, 1), CallOptions{true}));
}

// Lookup and builtin_name round-trip exactly. Lookup is case-sensitive, and type constructors or
// the empty string are not functions.
TEST(BuiltinOverloads, NamesMapToTheirFunctions) {
    for (std::string_view name : {"textureSampleBaseClampToEdge", "atomicCompareExchangeWeak", "pack4x8snorm",
                                  "quadSwapY", "bitcast", "dot4I8Packed", "inverseSqrt"}) {
        auto f = find_builtin_function(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(builtin_name(*f), name);
    }
    for (std::string_view name : {"vec3", "f32", "array", "Pack4x8snorm", "texturesample", ""})
        EXPECT_FALSE(find_builtin_function(name)) << name;
}

}  // namespace
}  // namespace trovik::wgsl::builtins
