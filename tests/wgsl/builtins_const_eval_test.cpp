// Constant evaluation of built-in calls through parse: results are checked
// with const_assert; domain errors and overflows must fail on their line.

#include <gtest/gtest.h>

#include "resolve_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::error_line;

// Resolves a source expected to pass. A const_assert whose condition is false is an error in WGSL,
// so passing here means every asserted value was computed as written.
void expect_valid(const char* source) {
    std::string message;
    EXPECT_EQ(error_line(source, &message), std::nullopt) << source << "\n" << message;
}

// Worked values the evaluator must reproduce. round ties to even: 2.5 gives 2.0 and 3.5 gives 4.0.
// fract(-1.25) is -1.25 minus floor -2, giving 0.75. frexp(12.0) splits into 0.75 times 2 to the
// 4. modf keeps the sign on both parts. abs of the lowest i32 yields that same value instead of
// failing. ldexp(0.5f, 128) is 2 to the 127, still within f32.
TEST(BuiltinConstEval, NumericFunctions) {
    const char* cases[] = {
        "const_assert abs(-5) == 5 && abs(-2.5) == 2.5 && abs(i32(-2147483648)) == i32(-2147483648);",
        "const_assert max(3, 7u) == 7u && min(-1.5, 2) == -1.5 && clamp(5, 1, 3) == 3 && clamp(2, 2, 2) == 2;",
        "const_assert sqrt(16) == 4.0 && sqrt(0.0) == 0.0 && log2(32) == 5.0 && pow(2.0, 10.0) == 1024.0;",
        "const_assert round(2.5) == 2.0 && round(3.5) == 4.0 && round(-2.5) == -2.0 && round(1.4) == 1.0;",
        "const_assert fract(-1.25) == 0.75 && trunc(-1.5) == -1.0 && floor(-1.5) == -2.0 && ceil(1.2) == 2.0;",
        "const_assert sign(-3) == -1 && sign(0.0) == 0.0 && sign(vec2(2.0, -0.5)).y == -1.0;",
        "const_assert step(1.0, 2.0) == 1.0 && smoothstep(0.0, 2.0, 1.0) == 0.5 && smoothstep(2.0, 0.0, 3.0) == 0.0;",
        "const_assert mix(2.0, 4.0, 0.5) == 3.0 && all(mix(vec2(0.0), vec2(4.0, 8.0), 0.25) == vec2(1.0, 2.0));",
        "const_assert fma(2.0, 3.0, 1.0) == 7.0 && saturate(1.5) == 1.0 && inverseSqrt(4.0) == 0.5;",
        "const_assert abs(degrees(3.141592653589793) - 180.0) < 1e-9 && atan2(1.0, 1.0) == atan(1.0);",
        "const_assert ldexp(1.5, 3) == 12.0 && ldexp(0.5f, 128) == 0x1p127f && exp(0.0) == 1.0;",
        "const r = frexp(12.0); const_assert r.fract == 0.75 && r.exp == 4;",
        "const r = frexp(vec2(1.0f, 0.0f)); const_assert r.exp.x == 1 && r.fract.y == 0.0f;",
        "const r = modf(-2.5); const_assert r.whole == -2.0 && r.fract == -0.5;",
        "const_assert quantizeToF16(1.00001f) == 1.0f;",
    };
    for (const char* c : cases) expect_valid(c);
}

// Matrix constructors fill columns, so transpose(mat2x3(1..6)) has columns (1,4), (2,5) and (3,6),
// giving m[2].y = 6 and m[0].y = 4. The first 4x4 determinant is the 2x2 block 1*4 - 3*2 = -2
// times an identity block. The second 4x4 is two blocks with determinants -1 and -5, whose product
// is 5.
TEST(BuiltinConstEval, VectorAndMatrixFunctions) {
    const char* cases[] = {
        "const_assert dot(vec3(1, 2, 3), vec3(4, 5, 6)) == 32 && dot(vec2(0.5, 1.0), vec2(2.0, 3.0)) == 4.0;",
        "const_assert length(vec2(3.0, 4.0)) == 5.0 && distance(vec2(1.0, 1.0), vec2(4.0, 5.0)) == 5.0;",
        "const_assert length(-2.0) == 2.0;",
        "const_assert all(cross(vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0)) == vec3(0.0, 0.0, 1.0));",
        "const_assert all(normalize(vec2(3.0, 4.0)) == vec2(0.6, 0.8));",
        "const_assert faceForward(vec2(1.0, 0.0), vec2(1.0, 0.0), vec2(-1.0, 0.0)).x == 1.0;",
        "const_assert all(reflect(vec2(1.0, -1.0), vec2(0.0, 1.0)) == vec2(1.0, 1.0));",
        "const_assert all(refract(vec2(0.0, -1.0), vec2(0.0, 1.0), 1.0) == vec2(0.0, -1.0));",
        "const_assert determinant(mat2x2(1.0, 2.0, 3.0, 4.0)) == -2.0;",
        "const_assert determinant(mat3x3(2.0, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 4.0)) == 24.0;",
        "const_assert determinant(mat4x4(1.0, 2.0, 0.0, 0.0, 3.0, 4.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, "
        "1.0)) == -2.0;",
        "const_assert determinant(mat4x4(0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, "
        "0.0)) == 5.0;",
        "const m = transpose(mat2x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0)); const_assert m[2].y == 6.0 && m[0].y == 4.0;",
        "const_assert select(1, 2, true) == 2 && all(select(vec2(1, 2), vec2(3, 4), vec2(true, false)) == vec2(3, 2));",
        "const_assert any(vec3(false, true, false)) && !all(vec2(true, false)) && all(true);",
    };
    for (const char* c : cases) expect_valid(c);
}

// Packing puts the first component in the lowest byte. pack4x8unorm(1, 0, 0.5, 1) scales to 255,
// 0, 128 (127.5 rounded) and 255, which reads high to low as 0xff8000ff. Signed bit functions
// sign-extend: extractBits(0xf0i, 4u, 4u) takes 0xf and yields -1, and firstLeadingBit(-16) finds
// bit 3, the highest bit differing from the sign. dot4I8Packed reads 0xff as -1, giving -1 * 2 =
// -2. The f16 cases need enable f16 on its own first line.
TEST(BuiltinConstEval, BitsAndPacking) {
    const char* cases[] = {
        "const_assert countOneBits(0xf0f0u) == 8u && countLeadingZeros(1u) == 31u && countTrailingZeros(8) == 3;",
        "const_assert countLeadingZeros(0) == 32 && countTrailingZeros(0u) == 32u;",
        "const_assert firstLeadingBit(-1) == -1 && firstLeadingBit(0x10u) == 4u && firstLeadingBit(-16) == 3;",
        "const_assert firstTrailingBit(0u) == 0xffffffffu && firstTrailingBit(12) == 2;",
        "const_assert reverseBits(1u) == 0x80000000u && reverseBits(-1) == -1;",
        "const_assert extractBits(0xf0u, 4u, 4u) == 0xfu && extractBits(0xf0i, 4u, 4u) == -1i;",
        "const_assert extractBits(0xffu, 16u, 16u) == 0u && extractBits(-1, 0u, 32u) == -1 && extractBits(5u, 3u, 0u) == 0u;",
        "const_assert insertBits(0u, 0xffu, 8u, 4u) == 0xf00u && insertBits(7u, 0u, 32u, 0u) == 7u;",
        "const_assert dot4U8Packed(0x01020304u, 0x01010101u) == 10u && dot4I8Packed(0xffu, 0x02u) == -2;",
        "const_assert pack4x8unorm(vec4(1.0, 0.0, 0.5, 1.0)) == 0xff8000ffu;",
        "const_assert pack4x8snorm(vec4(-1.0, 1.0, 0.0, 0.0)) == 0x00007f81u;",
        "const_assert pack2x16unorm(vec2(1.0, 0.0)) == 0xffffu && pack2x16snorm(vec2(0.0, -1.0)) == 0x80010000u;",
        "const_assert pack2x16float(vec2(1.0, -2.0)) == 0xc0003c00u;",
        "const_assert pack4xI8(vec4(-1, 1, 0, 2)) == 0x020001ffu && pack4xU8Clamp(vec4(300u, 1u, 0u, 2u)) == 0x020001ffu;",
        "const_assert pack4xI8Clamp(vec4(-200, 200, 0, 0)) == 0x00007f80u;",
        "const_assert all(unpack2x16float(0xc0003c00u) == vec2(1.0, -2.0));",
        "const_assert all(unpack4xI8(0x80ff7f01u) == vec4(1, 127, -1, -128));",
        "const_assert all(unpack4xU8(0x80ff7f01u) == vec4(1u, 127u, 255u, 128u));",
        "const_assert all(unpack4x8snorm(0x81u) == vec4(-1.0, 0.0, 0.0, 0.0));",
        "const_assert all(unpack2x16unorm(0xffff0000u) == vec2(0.0, 1.0));",
        "const_assert bitcast<u32>(1.0f) == 0x3f800000u && bitcast<i32>(0xffffffffu) == -1i;",
        "const_assert bitcast<f32>(0x40000000u) == 2.0f && bitcast<u32>(3) == 3u;",
        "const_assert all(bitcast<vec2<u32>>(vec2(-1i, 2i)) == vec2(0xffffffffu, 2u));",
        "enable f16;\nconst_assert all(bitcast<vec2<f16>>(0x40003c00u) == vec2<f16>(1.0h, 2.0h));",
        "enable f16;\nconst_assert bitcast<u32>(vec2<f16>(1.0h, 2.0h)) == 0x40003c00u;",
        "enable f16;\nconst_assert bitcast<f16>(1.5h) == 1.5h && bitcast<vec3<f16>>(vec3(0.5h)).z == 0.5h;",
        "enable f16;\nconst_assert all(bitcast<vec2<i32>>(vec4<f16>(1.0h, 0.0h, 0.0h, -2.0h)) == vec2(0x3c00i, i32(0xc0000000u)));",
    };
    for (const char* c : cases) expect_valid(c);
}

// Each case must be rejected, and on its own line, which catches both a wrongly accepted value and
// an error blamed elsewhere.
TEST(BuiltinConstEval, DomainErrorsAndOverflowFailOnTheirLine) {
    // The cases mix domain errors (negative square root, log of zero, equal smoothstep edges,
    // reversed clamp bounds) with results too large for their type. ldexp(0.5f, 129) is 2 to the
    // 128, past f32. exp(100.0f) passes the f32 range. The abs case has no positive 64-bit form,
    // 0x7fffffffffffffff times 2 overflows the dot product, and 4294967296 fits neither i32 nor
    // u32.
    const char* cases[] = {
        "const a = sqrt(-4.0);",
        "const a = log(0.0);",
        "const a = log2(-1.0);",
        "const a = acos(2.0);",
        "const a = acosh(0.5);",
        "const a = atanh(1.0);",
        "const a = inverseSqrt(0.0);",
        "const a = pow(-2.0, 2.0);",
        "const a = smoothstep(2.0, 2.0, 1.0);",
        "const a = clamp(5, 10, 1);",
        "const a = clamp(0.5, 1.0, 0.0);",
        "const a = extractBits(0xffu, 20u, 16u);",
        "const a = insertBits(1u, 1u, 30u, 4u);",
        "const a = ldexp(0.5f, 129);",
        "const a = exp(1000.0);",
        "const a = exp(100.0f);",
        "const a = sinh(1000.0);",
        "const a = abs(-9223372036854775807 - 1);",
        "const a = dot(vec2(0x7fffffffffffffff, 1), vec2(2, 1));",
        "const a = normalize(vec2(0.0, 0.0));",
        "const a = quantizeToF16(70000.0f);",
        "const a = pack2x16float(vec2(70000.0, 0.0));",
        "const a = bitcast<f32>(0x7f800000u);",
        "const a = bitcast<u32>(-1);",
        "const a: i32 = countOneBits(4294967296);",
    };
    for (const char* c : cases) {
        const std::string source = std::string("const ok = 1;\n") + c + "\n";
        std::string message;
        EXPECT_EQ(error_line(source, &message), 2u) << c << "\n" << message;
    }
}

}  // namespace
}  // namespace trovik::wgsl
