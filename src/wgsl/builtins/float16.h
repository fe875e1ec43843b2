#pragma once
// Bit patterns of IEEE binary16 values, for packing, unpacking and bitcasts
// of f16 values.

#include <cstdint>

namespace trovik::wgsl::builtins {

// The binary16 encoding of `value`, rounded to nearest even. Values too large
// for binary16 encode as infinity.
std::uint16_t f16_bits(double value);
// The value of a binary16 encoding (infinities and NaNs included).
double f16_value(std::uint16_t bits);

}  // namespace trovik::wgsl::builtins
