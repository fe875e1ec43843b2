// Constant evaluation through parse: values are checked with const_assert,
// failures must point at the offending line.

#include <gtest/gtest.h>

#include "resolve_test_support.h"
#include "wgsl/resolver/const_eval.h"

namespace trovik::wgsl {
namespace {

using testing::error_line;

// Each source must be accepted whole. Any const_assert that evaluates false, or any overflow along
// the way, shows up as an error line. For example, 4000000000 * 2 only passes because the abstract
// intermediate 8000000000 is kept before dividing by 4. Likewise, i32(1e20f) clamps to 2147483520,
// the largest f32 value below 2^31.
TEST(ConstEvaluation, ValuesOfConstExpressions) {
    const char* cases[] = {
        // Abstract intermediates may exceed 32 bits.
        "const big = 4000000000 * 2 / 4; const_assert big == 2000000000;",
        "const a = 0x7fffffffffffffff; const_assert a - 1 == 9223372036854775806;",
        "const_assert u32(4 * 1000 * 1000 * 1000) == 4000000000u;",
        "const_assert (1 << 62) > 0;",
        // Integer division truncates toward zero.
        "const_assert 7 / 2 == 3 && -7 / 2 == -3 && -7 % 3 == -1;",
        // Concrete integers wrap.
        "const_assert 2147483647i + 1i < 0i;",
        "const_assert 0u - 1u == 4294967295u;",
        "const_assert ~0u == 0xffffffffu && (0xf0u | 0x0fu) == 0xffu && (6 ^ 3) == 5;",
        "const_assert (0xffffffffu >> 28u) == 15u && (-16 >> 2u) == -4;",
        // Float conversions truncate and clamp.
        "const_assert i32(-3.9) == -3 && u32(3.9f) == 3u && u32(-1.0f) == 0u;",
        "const_assert i32(1e20f) == 2147483520i && u32(1e20f) == 4294967040u;",
        "const_assert u32(-1i) == 4294967295u && i32(4294967295u) == -1i;",
        "const_assert bool(2) && !bool(0.0) && f32(true) == 1.0;",
        // Mixed abstract operands become AbstractFloat.
        "const_assert 1.5 + 1 == 2.5;",
        "const x: f32 = 16777217; const_assert x == 16777216.0f;",
        // Composites.
        "const v = vec2(1, 2) * 2; const_assert v.y == 4 && v.x == 2;",
        "const_assert vec3(1, 2, 3).zyx.x == 3;",
        "const_assert all(vec3(1, 2, 3) == vec3<i32>(1, 2, 3));",
        "const m = mat2x2(1.0, 2.0, 3.0, 4.0); const r = m * vec2(1.0, 1.0); const_assert r.x == 4.0 && r.y == 6.0;",
        "const m = mat2x2(1.0, 2.0, 3.0, 4.0); const r = vec2(1.0, 1.0) * m; const_assert r.x == 3.0 && r.y == 7.0;",
        "const m = mat2x2(1.0, 2.0, 3.0, 4.0) * mat2x2(1.0, 0.0, 0.0, 2.0); const_assert m[1].y == 8.0;",
        "const a = array(1, 2, 3); const_assert a[2] == 3;",
        "const z = array<vec2<f32>, 2>(); const_assert z[1].y == 0.0;",
        "struct S { a: i32, b: f32 } const s = S(1, 2.5); const_assert s.b == 2.5 && s.a == 1;",
        "const c = vec4(vec2(1, 2), 3, 4); const_assert c.w == 4 && c.g == 2;",
        "const x: f32 = 1; const y = x / 3; const_assert y == 1.0f / 3.0f;",
    };
    // error_line returns no line when parse and validation both succeed, so the message is only
    // printed on failure.
    for (const char* source : cases) {
        std::string message;
        EXPECT_EQ(error_line(source, &message), std::nullopt) << source << "\n" << message;
    }
}

TEST(ConstEvaluation, ErrorsPointAtTheirLine) {
    struct Case {
        const char* source;
        std::uint32_t line;
    } cases[] = {
        {"const a = 1;\nconst b = 0x7fffffffffffffff + a;", 2},
        {"const a = -0x7fffffffffffffff - 1;\nconst b = -a;", 2},
        {"const a = 1 << 62;\nconst b = 1 << 63;", 2},
        {"const z = 0;\nconst q = 10 % z;", 2},
        {"const z = 0u;\nconst q = 10u / z;", 2},
        {"const m = -2147483647i - 1i;\nconst q = m / -1i;", 2},
        {"const s = 1u << 32u;", 1},
        {"const s = 1i << 31u;", 1},
        {"const s = 3u << 31u;", 1},
        {"fn f() {\n  let x: u32 = -1;\n}", 2},
        {"fn f() {\n  let x: i32 = 2147483648;\n}", 2},
        {"const big = 3.0e38f;\nconst huge = big * 10.0f;", 2},
        {"const h: f32 = 1e39;", 1},
        {"const a = 1e308 * 10.0;", 1},
        {"const d = 1.0 / 0.0;", 1},
        {"const u = u32(-1);", 1},
        {"const_assert 1 + 1 == 3;", 1},
        {"const_assert 1;", 1},
        {"const a = array(1, 2);\nconst b = a[2];", 2},
        {"const v = vec3(1, 2, 3);\nconst b = v[-1];", 2},
        // Literals out of range for their type.
        {"const a = 4294967296u;", 1},
        {"const a = 2147483648i;", 1},
        {"const a = 18446744073709551616;", 1},
        {"const a = 1e39f;", 1},
        {"const a = 0x1.000001p0f;", 1},
        {"const a = 70000.0h;", 1},
    };
    for (const Case& c : cases) {
        std::string message;
        // The f16 case needs the extension enabled, and 70000.0h is out of range because the
        // largest finite f16 is 65504.
        std::string source = c.source;
        // The prefix is added on the same line, followed by a space rather than a newline, so
        // every expected line number stays valid.
        if (std::string_view(c.source).find('h') != std::string_view::npos && source.find(".0h") != std::string::npos)
            source = "enable f16; " + source;
        EXPECT_EQ(error_line(source, &message), c.line) << c.source;
    }
}

// A huge zero value is not expanded into constant storage.
TEST(ConstEvaluation, HugeZeroValueStaysARuntimeValue) {
    // A 4096 by 4096 array of f32 holds 16777216 elements. As a zero-initialized var inside a
    // function it is accepted.
    EXPECT_EQ(error_line("fn f() {\n  var a = array<array<f32, 4096>, 4096>();\n}"), std::nullopt);
    EXPECT_EQ(error_line("const a = array<array<f32, 4096>, 4096>();"), 1u);
}

TEST(ConstEvaluation, RoundsToTheTargetPrecision) {
    // round_float returns a value that tests as false when the input does not fit the target type,
    // and the rounded double otherwise.
    TypeArena arena;
    // 0.1 is not exact in f32, so the expected value is 0.1f widened back to double.
    EXPECT_EQ(*const_eval::round_float(kF32, 0.1), static_cast<double>(0.1f));
    // At 1.0 an f16 step is 1/1024, so half a step is 1/2048. An extra 1/4096 is below that and
    // rounds back down to 1.0.
    EXPECT_EQ(*const_eval::round_float(kF16, 1.0 + 1.0 / 4096.0), 1.0);  // below half an f16 step
    // 65504 is the largest finite f16 and is kept as is.
    EXPECT_EQ(*const_eval::round_float(kF16, 65504.0), 65504.0);
    // The smallest f16 subnormal is 2^-24, about 5.96e-8. Half of it is about 2.98e-8, so 2e-8
    // rounds to zero instead of failing.
    EXPECT_EQ(*const_eval::round_float(kF16, 2e-8), 0.0);  // under half the smallest subnormal
    // 65520 lies above 65504 and is rejected.
    EXPECT_FALSE(const_eval::round_float(kF16, 65520.0));
    // This value is just above the largest finite f32, about 3.4028234664e38, and is rejected
    // rather than rounded down to it.
    EXPECT_FALSE(const_eval::round_float(kF32, 3.40282347e+38));
    // AbstractFloat keeps the full double range, so 1e300 fits.
    EXPECT_TRUE(const_eval::round_float(kAbstractFloat, 1e300));
}

}  // namespace
}  // namespace trovik::wgsl
