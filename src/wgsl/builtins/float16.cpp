/*
 * Converts between doubles and IEEE binary16 bit patterns. f16_bits handles NaN, zero and overflow
 * first. It then splits the magnitude with frexp into a power of two and a 10-bit fraction,
 * rounding with nearbyint, which rounds to nearest even in the default rounding mode. f16_value
 * rebuilds the double from the exponent and mantissa fields.
 */
#include "wgsl/builtins/float16.h"

#include <cmath>

namespace trovik::wgsl::builtins {

std::uint16_t f16_bits(double value) {
    std::uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    double a = std::fabs(value);
    if (std::isnan(value)) return 0x7e00;
    if (a == 0.0) return sign;
    // 65504 is the largest finite binary16 and the step below it is 32, so 65520 is the halfway
    // point, which ties to even upward into infinity.
    if (a >= 65520.0) return static_cast<std::uint16_t>(sign | 0x7c00);  // rounds past the largest finite
    int exp = 0;
    std::frexp(a, &exp);  // a = m * 2^exp, m in [0.5, 1)
    int e = exp - 1;       // a = 1.f * 2^e
    if (e < -14) {
        // Subnormal: a multiple of 2^-24.
        double q = std::nearbyint(std::ldexp(a, 24));
        return static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(q));  // q == 1024 becomes the smallest normal
    }
    double mantissa = std::nearbyint(std::ldexp(a, 10 - e));  // in [1024, 2048]
    if (mantissa >= 2048.0) {
        mantissa /= 2.0;
        ++e;
    }
    if (e > 15) return static_cast<std::uint16_t>(sign | 0x7c00);
    auto biased = static_cast<std::uint16_t>(e + 15);
    return static_cast<std::uint16_t>(sign | (biased << 10) | (static_cast<std::uint16_t>(mantissa) - 1024));
}

double f16_value(std::uint16_t bits) {
    const bool negative = (bits & 0x8000) != 0;
    const int exp = (bits >> 10) & 0x1f;
    const int mantissa = bits & 0x3ff;
    double v = 0.0;
    if (exp == 0) {
        v = std::ldexp(static_cast<double>(mantissa), -24);
    } else if (exp == 31) {
        v = mantissa == 0 ? INFINITY : NAN;
    } else {
        v = std::ldexp(static_cast<double>(mantissa + 1024), exp - 25);
    }
    return negative ? -v : v;
}

}  // namespace trovik::wgsl::builtins
