// The range edges of constant evaluation, each as a valid call beside the
// invalid one it differs from: built-ins computed step by step in their
// argument type, ldexp's exponent limit per type, integer division and
// shifts whose right operand is a const-expression (also in override
// initializers and at run time), bitcast of edge values, and the concrete
// form of frexp and modf results.

#include <string>

#include <gtest/gtest.h>

#include "wgsl/front_end.h"
#include "wgsl/line_column.h"

namespace trovik::wgsl {
namespace {

struct RangeCase {
    const char* name;
    const char* source;  // one line; any error must be on it
    bool valid;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.source; }

// The 1-based line of the first parse or validation error, or 0.
std::uint32_t error_line(const std::string& source, std::string& message) {
    auto module = parse(source);
    if (!module) {
        message = module.error().message;
        return module.error().labels.empty() ? 1 : line_column(source, module.error().labels.front().span.start).line;
    }
    auto info = validate(*module);
    if (!info) {
        message = info.error().message;
        return info.error().spans.empty() ? 1 : line_column(source, info.error().spans.front().span.start).line;
    }
    return 0;
}

class ConstEvalRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ConstEvalRanges, AcceptedOrRejectedOnItsLine) {
    const RangeCase& c = GetParam();
    const std::string source = std::string("enable f16;\n") + c.source + "\n";
    std::string message;
    const std::uint32_t line = error_line(source, message);
    if (c.valid) {
        EXPECT_EQ(line, 0u) << c.source << "\n" << message;
    } else {
        EXPECT_EQ(line, 2u) << c.source << "\n" << (line == 0 ? "accepted" : message);
    }
}

const RangeCase kIntermediateSteps[] = {
    // dot: each product and partial sum is in the argument type.
    {"DotF32ProductsCancel", "const a = dot(vec2(3e38f, -3e38f), vec2(2.0f, 2.0f));", false},
    {"DotAbstractProductsCancel", "const a: f32 = dot(vec2(3e38, -3e38), vec2(2.0, 2.0));", true},
    {"DotAbstractProductOverflows", "const a = dot(vec2(1e200, -1e200), vec2(1e200, 1e200));", false},
    {"DotF16SumJustFits", "const a = dot(vec2<f16>(250.0h, 1.0h), vec2<f16>(250.0h, 1.0h));", true},
    {"DotF16ProductOverflows", "const a = dot(vec2<f16>(300.0h, 1.0h), vec2<f16>(300.0h, 1.0h));", false},
    // length and distance: the squares of a vector; a scalar is its absolute value.
    {"LengthF32SquareOverflows", "const a = length(vec2(1e20f, 0.0f));", false},
    {"LengthF32ScalarIsAbs", "const a = length(-1e20f);", true},
    {"LengthAbstractScalarIsAbs", "const a = length(1e200);", true},
    {"LengthF16SquareFits", "const a = length(vec2<f16>(200.0h, 0.0h));", true},
    {"LengthF16SquareOverflows", "const a = length(vec2<f16>(300.0h, 0.0h));", false},
    {"DistanceF32DifferenceOverflows", "const a = distance(3e38f, -3e38f);", false},
    {"DistanceF32ScalarIsAbsOfDifference", "const a = distance(1e20f, -1e20f);", true},
    {"DistanceAbstractScalarIsAbs", "const a = distance(1e200, 0.0);", true},
    {"DistanceF32SquareOverflows", "const a = distance(vec2(1e20f, 0.0f), vec2(0.0f, 0.0f));", false},
    // normalize divides by the length.
    {"NormalizeF32SquareOverflows", "const a = normalize(vec2(1e20f, 0.0f));", false},
    {"NormalizeAbstractThenF32", "const a: vec2<f32> = normalize(vec2(1e20, 0.0));", true},
    // faceForward: only dot(e2, e3) is computed.
    {"FaceForwardF32DotOverflows", "const a = faceForward(vec2(1.0f, 0.0f), vec2(3e38f, 0.0f), vec2(2.0f, 0.0f));", false},
    {"FaceForwardF32DotFits", "const a = faceForward(vec2(3e38f, 0.0f), vec2(1e19f, 0.0f), vec2(1e19f, 0.0f));", true},
    // reflect: e1 - 2 * dot(e2, e1) * e2.
    {"ReflectF32Fits", "const a = reflect(vec2(1e38f, 0.0f), vec2(1.0f, 0.0f));", true},
    {"ReflectF32TwiceDotOverflows", "const a = reflect(vec2(3e38f, 0.0f), vec2(1.0f, 0.0f));", false},
    // refract: k from e3 * e3; a negative k gives the zero vector.
    {"RefractF32NegativeKFits", "const a = refract(vec2(1.0f, 0.0f), vec2(0.0f, 1.0f), 1e10f);", true},
    {"RefractF32EtaSquaredOverflows", "const a = refract(vec2(1.0f, 0.0f), vec2(0.0f, 1.0f), 1e20f);", false},
    {"RefractAbstractThenF32", "const a: vec2<f32> = refract(vec2(1.0, 0.0), vec2(0.0, 1.0), 1e20);", true},
    // cross: products, then differences.
    {"CrossF32ProductsCancel", "const a = cross(vec3(3e38f, 3e38f, 0.0f), vec3(2.0f, 2.0f, 0.0f));", false},
    {"CrossAbstractThenF32", "const a: vec3<f32> = cross(vec3(3e38, 3e38, 0.0), vec3(2.0, 2.0, 0.0));", true},
    // mix: e1 * (1 - e3) + e2 * e3.
    {"MixF32TermOverflows", "const a = mix(1.0f, 2.0f, 3e38f);", false},
    {"MixF32TermsCancel", "const a = mix(-3e38f, 3e38f, 0.5f);", true},
    {"MixAbstractThenF32", "const a: f32 = mix(1.0, 2.0, 3e38);", true},
    {"MixVectorScalarBlend", "const a = mix(vec2(1.0f), vec2(2.0f), 3e38f);", false},
    // fma: e1 * e2, then + e3.
    {"FmaF32ProductOverflows", "const a = fma(3e38f, 2.0f, -3e38f);", false},
    {"FmaAbstractThenF32", "const a: f32 = fma(3e38, 2.0, -3e38);", true},
    // smoothstep: (x - edge0) / (edge1 - edge0).
    {"SmoothstepF32EdgeDifferenceOverflows", "const a = smoothstep(-3e38f, 3e38f, 0.0f);", false},
    {"SmoothstepF32WideEdges", "const a = smoothstep(0.0f, 3e38f, 1.5e38f);", true},
    // determinant: the products of its expansion.
    {"DeterminantF32ProductsCancel", "const a = determinant(mat2x2(1e20f, 1e20f, 1e20f, 1e20f));", false},
    {"DeterminantAbstractThenF32", "const a: f32 = determinant(mat2x2(1e20, 1e20, 1e20, 1e20));", true},
    {"Determinant3x3F32Fits", "const_assert determinant(mat3x3(0x1p40f, 0, 0, 0, 0x1p40f, 0, 0, 0, 0x1p40f)) == 0x1p120f;",
     true},
    {"Determinant3x3F32ProductsCancel",
     "const a = determinant(mat3x3(0x1p64f, 0x1p64f, 0, 0x1p64f, 0x1p64f, 0, 0, 0, 1.0f));", false},
    {"Determinant3x3AbstractThenF32",
     "const a: f32 = determinant(mat3x3(0x1p64, 0x1p64, 0, 0x1p64, 0x1p64, 0, 0, 0, 1.0));", true},
};

const RangeCase kExponentsDivisorsAndShifts[] = {
    // ldexp: e2 may be at most the type's exponent bias + 1.
    {"LdexpF32LargestExponent", "const a = ldexp(0.5f, 128);", true},
    {"LdexpF32ExponentAboveLimit", "const a = ldexp(0.25f, 129);", false},
    {"LdexpF16LargestExponent", "const a = ldexp(0.5h, 16);", true},
    {"LdexpF16ExponentAboveLimit", "const a = ldexp(0.25h, 17);", false},
    {"LdexpAbstractLargestExponent", "const a = ldexp(0.5, 1024);", true},
    {"LdexpAbstractExponentAboveLimit", "const a = ldexp(0.25, 1025);", false},
    {"LdexpRuntimeF32ExponentAboveLimit", "fn f(x: f32) -> f32 { return ldexp(x, 129); }", false},
    // Integer division by a const-expression zero.
    {"OverrideDividedByConstZero", "override a: u32 = 1u; override b = a / 0u;", false},
    {"OverrideRemainderByConstZero", "override a: i32 = 1; override b = a % 0;", false},
    {"OverrideInitializerOfConstsByZero", "const z = 0; override b: i32 = 8 / z;", false},
    {"ConstDividedByOverrideZero", "override a: u32 = 0u; override b = 8u / a;", true},
    {"RuntimeDividedByConstZero", "fn f(x: i32) -> i32 { return x / 0; }", false},
    {"RuntimeVectorRemainderByConstZero", "fn f(x: vec2<u32>) -> vec2<u32> { return x % vec2(1u, 0u); }", false},
    {"RuntimeCompoundDivisionByConstZero", "fn f(x: i32) { var y = x; y /= 0; }", false},
    {"ConstDividedByRuntime", "fn f(x: i32) -> i32 { return 1 / x; }", true},
    {"RuntimeFloatDividedByZero", "fn f(x: f32) -> f32 { return x / 0.0; }", true},
    // Shifts of a concrete value by at least its bit width.
    {"OverrideShiftedLeftByBitWidth", "override a: u32 = 1u; override b = a << 32u;", false},
    {"OverrideShiftedRightByBitWidth", "override a: i32 = 1; override b = a >> 32u;", false},
    {"OverrideShiftedByLessThanBitWidth", "override a: u32 = 1u; override b = a >> 31u;", true},
    {"ConstShiftedByOverride", "override s: u32 = 40u; override b = 1u << s;", true},
    {"RuntimeShiftedByBitWidth", "fn f(x: u32) -> u32 { return x << 32u; }", false},
    {"RuntimeCompoundShiftByBitWidth", "fn f(x: u32) { var y = x; y >>= 32u; }", false},
    {"RuntimeVectorShiftComponentAtBitWidth", "fn f(x: vec2<i32>) -> vec2<i32> { return x << vec2(1u, 32u); }", false},
    {"AbstractShiftedRightBy64", "const a = 8 >> 64u;", true},
};

const RangeCase kBitcastsAndResultStructures[] = {
    {"BitcastMostNegativeI32ToU32", "const_assert bitcast<u32>(i32(-2147483648)) == 0x80000000u;", true},
    {"BitcastNegatedI32LiteralOverflows", "const a = bitcast<u32>(-2147483648i);", false},
    {"BitcastU32ToMostNegativeI32", "const_assert bitcast<i32>(0x80000000u) == -2147483647i - 1i;", true},
    {"BitcastLargestFiniteF32", "const_assert bitcast<f32>(0x7f7fffffu) == 0x1.fffffep127f;", true},
    {"BitcastF32Infinity", "const a = bitcast<f32>(0x7f800000u);", false},
    {"BitcastF32NaN", "const a = bitcast<f32>(0xffc00000u);", false},
    {"BitcastF32NegativeZero", "const_assert bitcast<u32>(bitcast<f32>(0x80000000u)) == 0x80000000u;", true},
    {"BitcastF16Infinity", "const a = bitcast<vec2<f16>>(0x7c000000u);", false},
    // A `let` or `var` holds the f32 form of an abstract frexp or modf result.
    {"FrexpLetExponentIsI32", "fn f() -> i32 { let r = frexp(24.0); return r.exp; }", true},
    {"FrexpLetExponentIsNotU32", "fn f() -> u32 { let r = frexp(24.0); let e: u32 = r.exp; return e; }", false},
    {"FrexpConstExponentStaysAbstract", "fn f() -> u32 { const r = frexp(24.0); const e: u32 = r.exp; return e; }", true},
    {"FrexpLetFractionIsF32", "fn f() -> f16 { let r = frexp(1.5); return r.fract; }", false},
    {"FrexpLetVectorExponentIsI32", "fn f() -> vec2<i32> { let r = frexp(vec2(1.5, 4.0)); return r.exp; }", true},
    {"ModfVarWholeIsF32", "fn f() -> f32 { var r = modf(2.5); return r.whole; }", true},
    {"ModfLetWholeOutOfF32Range", "fn f() -> f32 { let r = modf(1e300); return r.fract; }", false},
    {"ModfSelectedFractionOfHugeValue", "fn f() -> f32 { let part = modf(1e300).fract; return part; }", true},
    {"ModfSelectedWholeOutOfF32Range", "fn f() -> f32 { let whole = modf(1e300).whole; return whole; }", false},
};

std::string case_name(const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(IntermediateSteps, ConstEvalRanges, ::testing::ValuesIn(kIntermediateSteps), case_name);
INSTANTIATE_TEST_SUITE_P(ExponentsDivisorsAndShifts, ConstEvalRanges, ::testing::ValuesIn(kExponentsDivisorsAndShifts),
                         case_name);
INSTANTIATE_TEST_SUITE_P(BitcastsAndResultStructures, ConstEvalRanges,
                         ::testing::ValuesIn(kBitcastsAndResultStructures), case_name);

}  // namespace
}  // namespace trovik::wgsl
