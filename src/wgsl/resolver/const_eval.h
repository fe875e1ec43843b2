#pragma once
// Constant evaluation of operators and conversions on constant values, with
// the semantics of abstract numerics: abstract and float results that
// overflow, integer division by zero and shifts out of range are errors;
// concrete integer arithmetic wraps.

#include <cstdint>
#include <expected>
#include <string>

#include "wgsl/constant_value.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/types.h"

namespace trovik::wgsl::const_eval {

using Result = std::expected<ConstantValue, std::string>;

// The zero value of a constructible type.
ConstantValue zero_value(TypeArena& arena, TypeHandle type);

// Automatic conversion of `value` to `to` (same shape; abstract scalars
// become concrete). Out-of-range values are errors.
Result convert(TypeArena& arena, const ConstantValue& value, TypeHandle to);

// Value conversion `T(e)` of a scalar, vector or matrix to the same shape
// with scalar `to`: float to integer truncates and clamps, i32 <-> u32
// reinterprets the bits, bool converts to and from 0 and 1.
Result value_convert(TypeArena& arena, const ConstantValue& value, Scalar to);

// A vector of `size` copies of the scalar `value`.
ConstantValue splat(TypeArena& arena, const ConstantValue& value, std::uint8_t size);

// Unary operators; `value` already has the result's type (negate, not,
// complement).
Result unary(TypeArena& arena, UnaryOp op, const ConstantValue& value);

// Binary operators. The operands have been converted to their common types
// (a scalar beside a vector is splat by the caller for component-wise
// operators); `result` is the type of the result.
Result binary(TypeArena& arena, BinaryOp op, const ConstantValue& lhs, const ConstantValue& rhs,
              TypeHandle result);

// Rounds `x` to `scalar` (f32, f16 or AbstractFloat); an infinite, NaN or
// out-of-range value is an error.
std::expected<double, std::string> round_float(Scalar scalar, double x);

// Scalar value accessors.
inline std::int64_t as_int(const ConstantValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v.scalar)) return *i;
    if (auto* d = std::get_if<double>(&v.scalar)) {
        // Saturating: a double beyond the 64-bit range would be undefined to convert.
        if (!(*d > -9.2e18)) return *d != *d ? 0 : INT64_MIN;
        if (!(*d < 9.2e18)) return INT64_MAX;
        return static_cast<std::int64_t>(*d);
    }
    return std::get<bool>(v.scalar) ? 1 : 0;
}
inline double as_double(const ConstantValue& v) {
    if (auto* d = std::get_if<double>(&v.scalar)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v.scalar)) return static_cast<double>(*i);
    return std::get<bool>(v.scalar) ? 1.0 : 0.0;
}
inline bool as_bool(const ConstantValue& v) {
    if (auto* b = std::get_if<bool>(&v.scalar)) return *b;
    return as_int(v) != 0;
}

}  // namespace trovik::wgsl::const_eval
