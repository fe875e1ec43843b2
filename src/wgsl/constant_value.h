#pragma once
// The value of a constant expression, as constant evaluation computes it.

#include <cstdint>
#include <variant>
#include <vector>

#include "wgsl/module.h"

namespace trovik::wgsl {

// Scalars are held widened: bool; AbstractInt, i32 and u32 as a 64-bit
// signed integer (u32 values stay in 0..2^32-1); AbstractFloat, f32 and f16
// as a double (already rounded to the precision of the type).
using ScalarValue = std::variant<bool, std::int64_t, double>;

struct ConstantValue {
    TypeHandle type = 0;               // the value's type in the arena
    ScalarValue scalar;                // when `type` is a scalar
    std::vector<ConstantValue> components;  // vectors, matrices (columns), arrays, structs (members)
};

}  // namespace trovik::wgsl
