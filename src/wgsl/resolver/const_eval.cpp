/*
 * Folds WGSL constant expressions over ConstantValue trees. A scalar holds a bool, an int64 or a
 * double, and a composite holds its components: vector elements, matrix columns, array elements or
 * struct members. Every integer kind is carried in int64 and every float kind in double. wrap and
 * round_float bring results back to a concrete type's range, while abstract types keep the full
 * int64 or double and report overflow instead of wrapping. The exported unary, binary, convert and
 * value_convert functions recurse through components down to the scalar helpers, and the TypeArena
 * supplies scalar, vector and element types. Errors come back as message strings, and the first
 * failing component ends the whole operation.
 */
#include "wgsl/resolver/const_eval.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace trovik::wgsl::const_eval {
namespace {

// Kept as int64 so range checks compare against int64 operands without narrowing them.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Builds a scalar constant of the given type; its components stay empty.
ConstantValue scalar_value(TypeHandle type, ScalarValue v) {
    ConstantValue c;
    c.type = type;
    c.scalar = v;
    return c;
}

// Anything that is not a scalar type counts as composite, so vectors, matrices, arrays and structs
// all recurse through their components.
bool is_composite(const TypeArena& arena, TypeHandle t) {
    const TypeInner& inner = arena.inner(t);
    return !std::holds_alternative<ScalarType>(inner);
}

// Reduces an int64 to the concrete type's 32 bits, modulo 2^32: for i32, 2147483648 becomes
// -2147483648; for u32, -1 becomes 4294967295. Abstract kinds pass through unchanged.
std::int64_t wrap(Scalar s, std::int64_t v) {
    if (s.kind == ScalarKind::Sint) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (s.kind == ScalarKind::Uint) return static_cast<std::uint32_t>(v);
    return v;
}

// Snaps x to a multiple of the f16 step at its magnitude. For 3.14159, frexp gives exponent 2, so
// the step is 2^-9; 3.14159 / 2^-9 ≈ 1608.5 rounds to 1608, giving 3.140625. For 1e-7 the exponent
// is -23, so the step would be 2^-34, but the floor raises it to 2^-24; 1e-7 / 2^-24 ≈ 1.68 rounds
// to 2, giving 2^-23.
double round_to_f16(double x) {
    if (x == 0.0 || !std::isfinite(x)) return x;
    int exponent = 0;
    std::frexp(x, &exponent);  // x = m * 2^exponent, 0.5 <= |m| < 1
    // f16 keeps 11 significant bits; below the normal range the step is 2^-24.
    int step_exponent = std::max(exponent - 11, -24);
    double step = std::ldexp(1.0, step_exponent);
    // Under the default rounding mode, nearbyint sends ties to the even multiple.
    return std::nearbyint(x / step) * step;
}

// Only checks the range and never changes the value; an AbstractInt target always passes. For
// example, 3000000000 fails for i32 but fits u32.
std::expected<std::int64_t, std::string> convert_int(std::int64_t v, Scalar to) {
    if (to.kind == ScalarKind::Sint && (v < kI32Min || v > kI32Max))
        return std::unexpected(fmt::format("value {} does not fit in i32", v));
    if (to.kind == ScalarKind::Uint && (v < 0 || v > kU32Max))
        return std::unexpected(fmt::format("value {} does not fit in u32", v));
    return v;
}

// Automatic (abstract-to-concrete) conversion of one scalar.
std::expected<ScalarValue, std::string> convert_scalar(const ConstantValue& v, Scalar from, Scalar to) {
    if (from == to) return v.scalar;
    // An integer target gets a range check rather than a wrap, so an abstract value that does not
    // fit is an error.
    if (is_integer(to)) {
        auto r = convert_int(as_int(v), to);
        if (!r) return std::unexpected(r.error());
        return ScalarValue{*r};
    }
    if (is_float(to)) {
        auto r = round_float(to, as_double(v));
        if (!r) return std::unexpected(r.error());
        return ScalarValue{*r};
    }
    // Any other target (bool) keeps the scalar as it is.
    return v.scalar;
}

// Explicit value conversion of one scalar of a concrete type.
std::expected<ScalarValue, std::string> value_convert_scalar(const ConstantValue& v, Scalar from, Scalar to) {
    if (from == to) return v.scalar;
    // Any nonzero value is true, and for floats that includes NaN.
    if (to.kind == ScalarKind::Bool) {
        if (is_float(from)) return ScalarValue{as_double(v) != 0.0};
        return ScalarValue{as_int(v) != 0};
    }
    if (from.kind == ScalarKind::Bool) {
        bool b = std::get<bool>(v.scalar);
        if (is_float(to)) return ScalarValue{b ? 1.0 : 0.0};
        return ScalarValue{std::int64_t{b ? 1 : 0}};
    }
    if (is_integer(to)) {
        // Integer to integer reinterprets the bits through wrap: u32(-1i) gives 4294967295 and
        // i32(4294967295u) gives -1.
        if (is_integer(from)) return ScalarValue{wrap(to, as_int(v))};
        // Float to integer truncates toward zero; NaN then becomes 0, and out-of-range values
        // saturate.
        double d = std::trunc(as_double(v));
        if (std::isnan(d)) return ScalarValue{std::int64_t{0}};
        // Clamp to the range of the target that the source type can represent.
        double lo = to.kind == ScalarKind::Sint ? -2147483648.0 : 0.0;
        // The upper bounds are the largest source values not above the target's maximum. f32 steps
        // by 128 just below 2^31 and by 256 just below 2^32, giving 2^31 - 2^7 = 2147483520 and
        // 2^32 - 2^8 = 4294967040; for f16 the bound is its maximum, 65504. So i32(3e9f) gives
        // 2147483520 and u32(-5.0f) gives 0.
        double hi = to.kind == ScalarKind::Sint ? (from.width == 2 ? 65504.0 : 2147483520.0)
                                                : (from.width == 2 ? 65504.0 : 4294967040.0);
        d = std::clamp(d, lo, hi);
        return ScalarValue{static_cast<std::int64_t>(d)};
    }
    // The remaining targets are floats, coming from an integer or another float width, and
    // round_float rounds and range-checks them.
    auto r = round_float(to, as_double(v));
    if (!r) return std::unexpected(r.error());
    return ScalarValue{*r};
}

// Operands arrive as int64: concrete kinds are already within their 32-bit range, while
// AbstractInt may use the full int64 range.
std::expected<std::int64_t, std::string> int_op(BinaryOp op, Scalar s, std::int64_t a, std::int64_t b) {
    const bool abstract = s.kind == ScalarKind::AbstractInt;
    std::int64_t r = 0;
    auto overflow = [&] { return std::unexpected(std::string("integer overflow in constant expression")); };
    switch (op) {
        // Concrete i32 and u32 sums cannot overflow int64, so this check only fires for
        // AbstractInt; the final wrap reduces concrete results modulo 2^32.
        case BinaryOp::Add:
            if (__builtin_add_overflow(a, b, &r)) return overflow();
            break;
        case BinaryOp::Sub:
            if (__builtin_sub_overflow(a, b, &r)) return overflow();
            break;
        case BinaryOp::Mul:
            if (abstract) {
                if (__builtin_mul_overflow(a, b, &r)) return overflow();
            } else {
                // A product of two u32 values can exceed int64, so it is computed unsigned, which
                // is defined modulo 2^64. wrap then keeps the low 32 bits, which is correct for
                // both i32 and u32.
                r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
            }
            break;
        case BinaryOp::Div:
        case BinaryOp::Mod: {
            if (b == 0) return std::unexpected(std::string("integer division by zero in constant expression"));
            // Only MIN / -1 overflows, since i32 -2147483648 / -1 would be 2147483648. u32
            // operands are never negative, so they skip this check.
            std::int64_t min = abstract ? std::numeric_limits<std::int64_t>::min() : kI32Min;
            if (s.kind != ScalarKind::Uint && a == min && b == -1) return overflow();
            // C++ division truncates toward zero, and % takes the dividend's sign: -7 / 2 is -3
            // and -7 % 2 is -1.
            r = op == BinaryOp::Div ? a / b : a % b;
            break;
        }
        case BinaryOp::BitAnd: r = a & b; break;
        case BinaryOp::BitOr: r = a | b; break;
        case BinaryOp::BitXor: r = a ^ b; break;
        case BinaryOp::ShiftLeft: {
            int width = abstract ? 64 : 32;
            if (!abstract && b >= width)
                return std::unexpected(fmt::format("shift by {} is not less than the bit width {}", b, width));
            // For AbstractInt, a shift of 64 or more keeps no bits, so only a zero operand gives a
            // result.
            if (abstract && b >= 64) {
                if (a != 0) return overflow();
                return 0;
            }
            // A u32 shift must not carry a set bit past bit 31: 0x80000000u << 1 yields 2^32,
            // which is an overflow error rather than 0.
            if (s.kind == ScalarKind::Uint) {
                std::uint64_t shifted = static_cast<std::uint64_t>(a) << b;
                if (shifted > static_cast<std::uint64_t>(kU32Max)) return overflow();
                return static_cast<std::int64_t>(shifted);
            }
            // Shifting back must restore a; otherwise a bit, possibly the sign bit, was lost. An
            // i32 result must also fit in 32 bits: 1i << 31 gives 2^31, which is past kI32Max, so
            // it fails.
            r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
            if ((r >> b) != a) return overflow();
            if (!abstract && (r < kI32Min || r > kI32Max)) return overflow();
            return r;
        }
        case BinaryOp::ShiftRight: {
            if (!abstract && b >= 32)
                return std::unexpected(fmt::format("shift by {} is not less than the bit width 32", b));
            // Only AbstractInt reaches this line; the result is the sign fill.
            if (b >= 64) return a < 0 ? -1 : 0;
            return a >> b;  // u32 values are non-negative: a logical shift
        }
        default: return std::unexpected(std::string("operator does not apply to integers"));
    }
    return wrap(s, r);
}

// Division by zero yields an infinity or NaN here, and round_float then reports it as an error.
// fmod takes the dividend's sign.
std::expected<double, std::string> float_op(BinaryOp op, Scalar s, double a, double b) {
    double r = 0;
    switch (op) {
        case BinaryOp::Add: r = a + b; break;
        case BinaryOp::Sub: r = a - b; break;
        case BinaryOp::Mul: r = a * b; break;
        case BinaryOp::Div: r = a / b; break;
        case BinaryOp::Mod: r = std::fmod(a, b); break;
        default: return std::unexpected(std::string("operator does not apply to floats"));
    }
    return round_float(s, r);
}

bool is_comparison(BinaryOp op) {
    switch (op) {
        case BinaryOp::Less:
        case BinaryOp::Greater:
        case BinaryOp::LessEqual:
        case BinaryOp::GreaterEqual:
        case BinaryOp::Equal:
        case BinaryOp::NotEqual: return true;
        default: return false;
    }
}

template <class T>
bool compare(BinaryOp op, T a, T b) {
    switch (op) {
        case BinaryOp::Less: return a < b;
        case BinaryOp::Greater: return a > b;
        case BinaryOp::LessEqual: return a <= b;
        case BinaryOp::GreaterEqual: return a >= b;
        case BinaryOp::Equal: return a == b;
        default: return a != b;
    }
}

// The operand scalar comes from lhs and the result handle from the caller, so a comparison
// produces a bool typed as `result`.
Result scalar_binary(TypeArena& arena, BinaryOp op, const ConstantValue& lhs, const ConstantValue& rhs,
                     TypeHandle result) {
    Scalar s = *arena.scalar_of(lhs.type);
    if (is_comparison(op)) {
        bool r = false;
        if (s.kind == ScalarKind::Bool)
            r = compare(op, as_bool(lhs), as_bool(rhs));
        else if (is_float(s))
            r = compare(op, as_double(lhs), as_double(rhs));
        else
            r = compare(op, as_int(lhs), as_int(rhs));
        return scalar_value(result, r);
    }
    if (s.kind == ScalarKind::Bool) {
        bool a = as_bool(lhs), b = as_bool(rhs);
        switch (op) {
            // Both operands are already values, so && and & give the same result, as do || and |;
            // no short-circuit is involved.
            case BinaryOp::LogicalAnd:
            case BinaryOp::BitAnd: return scalar_value(result, a && b);
            case BinaryOp::LogicalOr:
            case BinaryOp::BitOr: return scalar_value(result, a || b);
            case BinaryOp::BitXor: return scalar_value(result, a != b);
            default: return std::unexpected(std::string("operator does not apply to bool"));
        }
    }
    if (is_float(s)) {
        auto r = float_op(op, s, as_double(lhs), as_double(rhs));
        if (!r) return std::unexpected(r.error());
        return scalar_value(result, *r);
    }
    auto r = int_op(op, s, as_int(lhs), as_int(rhs));
    if (!r) return std::unexpected(r.error());
    return scalar_value(result, *r);
}

// Dot product of two constant vectors of floats (or ints) of scalar `s`.
Result dot(TypeArena& arena, const ConstantValue& a, const ConstantValue& b, TypeHandle scalar_type) {
    ConstantValue sum = zero_value(arena, scalar_type);
    for (std::size_t i = 0; i < a.components.size(); ++i) {
        auto p = scalar_binary(arena, BinaryOp::Mul, a.components[i], b.components[i], scalar_type);
        if (!p) return p;
        auto s = scalar_binary(arena, BinaryOp::Add, sum, *p, scalar_type);
        if (!s) return s;
        sum = std::move(*s);
    }
    return sum;
}

// Row `r` of a constant matrix, as a vector of its columns' components.
ConstantValue matrix_row(TypeArena& arena, const ConstantValue& m, std::size_t r, Scalar s) {
    ConstantValue row;
    row.type = arena.vector(static_cast<std::uint8_t>(m.components.size()), s);
    for (const ConstantValue& column : m.components) row.components.push_back(column.components[r]);
    return row;
}

Result matrix_multiply(TypeArena& arena, const ConstantValue& lhs, const ConstantValue& rhs, TypeHandle result) {
    const TypeInner& l = arena.inner(lhs.type);
    const TypeInner& r = arena.inner(rhs.type);
    Scalar s = *arena.scalar_of(lhs.type);
    TypeHandle scalar_type = arena.scalar(s);
    if (std::holds_alternative<MatrixType>(l) && std::holds_alternative<VectorType>(r)) {
        // (m * v)[i] = dot(row i of m, v)
        ConstantValue out;
        out.type = result;
        std::size_t rows = std::get<MatrixType>(l).rows;
        for (std::size_t i = 0; i < rows; ++i) {
            auto d = dot(arena, matrix_row(arena, lhs, i, s), rhs, scalar_type);
            if (!d) return d;
            out.components.push_back(std::move(*d));
        }
        return out;
    }
    if (std::holds_alternative<VectorType>(l) && std::holds_alternative<MatrixType>(r)) {
        // (v * m)[j] = dot(v, column j of m)
        ConstantValue out;
        out.type = result;
        for (const ConstantValue& column : rhs.components) {
            auto d = dot(arena, lhs, column, scalar_type);
            if (!d) return d;
            out.components.push_back(std::move(*d));
        }
        return out;
    }
    // matrix * matrix: column j of the result is lhs * (column j of rhs).
    ConstantValue out;
    out.type = result;
    // Each rhs column goes through the matrix-times-vector case. A 2-column, 3-row lhs times a
    // 4-column, 2-row rhs gives 4 columns of 3-component vectors.
    const MatrixType& lm = std::get<MatrixType>(l);
    TypeHandle column_type = arena.vector(lm.rows, s);
    for (const ConstantValue& column : rhs.components) {
        auto c = matrix_multiply(arena, lhs, column, column_type);
        if (!c) return c;
        out.components.push_back(std::move(*c));
    }
    return out;
}

}  // namespace

// Abstract floats keep full double precision and only need to be finite. f16 and f32 values are
// range-checked before rounding, so 65505 is an error for f16 rather than rounding down.
std::expected<double, std::string> round_float(Scalar scalar, double x) {
    if (!std::isfinite(x)) return std::unexpected(std::string("floating-point constant is infinite or NaN"));
    if (scalar.kind == ScalarKind::AbstractFloat) return x;
    if (scalar.width == 2) {
        if (std::fabs(x) > 65504.0) return std::unexpected(fmt::format("value {} is out of range for f16", x));
        return round_to_f16(x);
    }
    if (std::fabs(x) > static_cast<double>(FLT_MAX))
        return std::unexpected(fmt::format("value {} is out of range for f32", x));
    // The cast rounds to the nearest f32 under the default rounding mode.
    return static_cast<double>(static_cast<float>(x));
}

// Builds the zero constant recursively. An array whose size is not an ArraySizeConstant, or whose
// count is 0, gets no components.
ConstantValue zero_value(TypeArena& arena, TypeHandle type) {
    ConstantValue v;
    v.type = type;
    const TypeInner& inner = arena.inner(type);
    if (auto* s = std::get_if<ScalarType>(&inner)) {
        if (s->scalar.kind == ScalarKind::Bool)
            v.scalar = false;
        else if (is_float(s->scalar))
            v.scalar = 0.0;
        else
            v.scalar = std::int64_t{0};
        return v;
    }
    std::size_t count = 0;
    if (auto* vec = std::get_if<VectorType>(&inner)) count = vec->size;
    if (auto* m = std::get_if<MatrixType>(&inner)) count = m->columns;
    if (auto* a = std::get_if<ArrayType>(&inner)) {
        if (auto* c = std::get_if<ArraySizeConstant>(&a->size)) count = c->count;
    }
    if (auto* st = std::get_if<StructType>(&inner)) {
        // Member handles are copied out before recursing, so no reference into the arena's type is
        // read while nested calls run.
        std::vector<TypeHandle> members;
        for (const StructMember& m : st->members) members.push_back(m.type);
        for (TypeHandle m : members) v.components.push_back(zero_value(arena, m));
        return v;
    }
    if (count == 0) return v;
    // One zero element is built and copied into every slot.
    TypeHandle element = *arena.element_of(type);
    ConstantValue e = zero_value(arena, element);
    v.components.assign(count, e);
    return v;
}

// Makes a vector of `size` copies of the scalar, with the vector typed from that scalar's type.
ConstantValue splat(TypeArena& arena, const ConstantValue& value, std::uint8_t size) {
    ConstantValue v;
    v.type = arena.vector(size, *arena.scalar_of(value.type));
    v.components.assign(size, value);
    return v;
}

// Automatic conversion keeps the value's shape and converts each scalar leaf to the matching leaf
// of `to`, with range checks and no wrapping. An identical type returns the value unchanged.
Result convert(TypeArena& arena, const ConstantValue& value, TypeHandle to) {
    if (value.type == to) return value;
    if (!is_composite(arena, to)) {
        auto from = arena.scalar_of(value.type);
        auto target = arena.scalar_of(to);
        if (!from || !target) return std::unexpected(std::string("cannot convert the value"));
        auto r = convert_scalar(value, *from, *target);
        if (!r) return std::unexpected(r.error());
        return scalar_value(to, *r);
    }
    if (auto* st = std::get_if<StructType>(&arena.inner(to))) {
        // An abstract frexp or modf result converts member by member.
        if (st->members.size() != value.components.size()) return std::unexpected(std::string("cannot convert the value"));
        std::vector<TypeHandle> members;
        for (const StructMember& m : st->members) members.push_back(m.type);
        ConstantValue out;
        out.type = to;
        for (std::size_t i = 0; i < members.size(); ++i) {
            auto r = convert(arena, value.components[i], members[i]);
            if (!r) return r;
            out.components.push_back(std::move(*r));
        }
        return out;
    }
    // Vectors, matrices and arrays convert each component to the target's element type; a
    // composite target with no element type is an error.
    auto element = arena.element_of(to);
    if (!element) return std::unexpected(std::string("cannot convert the value"));
    ConstantValue out;
    out.type = to;
    out.components.reserve(value.components.size());
    for (const ConstantValue& c : value.components) {
        auto r = convert(arena, c, *element);
        if (!r) return r;
        out.components.push_back(std::move(*r));
    }
    return out;
}

// Explicit conversion to scalar kind `to`. A composite converts each component and keeps its
// shape, with `to` as its new scalar.
Result value_convert(TypeArena& arena, const ConstantValue& value, Scalar to) {
    if (is_composite(arena, value.type)) {
        ConstantValue out;
        out.type = arena.with_scalar(value.type, to);
        for (const ConstantValue& c : value.components) {
            auto r = value_convert(arena, c, to);
            if (!r) return r;
            out.components.push_back(std::move(*r));
        }
        return out;
    }
    Scalar from = *arena.scalar_of(value.type);
    TypeHandle target = arena.scalar(to);
    if (is_abstract(from)) {
        // An abstract value converts automatically where it can (with a range
        // check: u32(-1) is an error); an AbstractFloat to an integer goes
        // through f32 first.
        if (scalar_conversion_rank(from, to)) return convert(arena, value, target);
        // An AbstractInt with no ranked automatic conversion goes through i32, so bool(5) becomes
        // i32 5 and then true. A value outside i32 fails on the way.
        if (from.kind == ScalarKind::AbstractInt) {
            auto r = convert(arena, value, arena.scalar(kI32));
            if (!r) return r;
            return value_convert(arena, *r, to);
        }
        auto f = convert(arena, value, arena.scalar(kF32));
        if (!f) return f;
        return value_convert(arena, *f, to);
    }
    auto r = value_convert_scalar(value, from, to);
    if (!r) return std::unexpected(r.error());
    return scalar_value(target, *r);
}

// A composite applies the operator to each component and keeps its type.
Result unary(TypeArena& arena, UnaryOp op, const ConstantValue& value) {
    if (is_composite(arena, value.type)) {
        ConstantValue out;
        out.type = value.type;
        for (const ConstantValue& c : value.components) {
            auto r = unary(arena, op, c);
            if (!r) return r;
            out.components.push_back(std::move(*r));
        }
        return out;
    }
    Scalar s = *arena.scalar_of(value.type);
    switch (op) {
        case UnaryOp::Not: return scalar_value(value.type, !as_bool(value));
        // Complement wraps for concrete kinds: ~0u is -1 in int64, which wraps to 4294967295.
        case UnaryOp::Complement: return scalar_value(value.type, wrap(s, ~as_int(value)));
        case UnaryOp::Negate:
            // Float negation is exact, so no rounding follows.
            if (is_float(s)) return scalar_value(value.type, -as_double(value));
            // Only AbstractInt needs this check, because negating int64's minimum overflows. For
            // i32, -(-2147483648) is 2147483648 in int64 and wraps back to -2147483648.
            if (s.kind == ScalarKind::AbstractInt && as_int(value) == std::numeric_limits<std::int64_t>::min())
                return std::unexpected(std::string("integer overflow in constant expression"));
            return scalar_value(value.type, wrap(s, -as_int(value)));
        default: return std::unexpected(std::string("operator is not a constant operation"));
    }
}

// Matrix products take the linear-algebra path only when neither side is a scalar. Other matrix
// operations, such as matrix + matrix or matrix * scalar, go component by component below.
Result binary(TypeArena& arena, BinaryOp op, const ConstantValue& lhs, const ConstantValue& rhs, TypeHandle result) {
    const TypeInner& l = arena.inner(lhs.type);
    const TypeInner& r = arena.inner(rhs.type);
    const bool lm = std::holds_alternative<MatrixType>(l);
    const bool rm = std::holds_alternative<MatrixType>(r);
    if (op == BinaryOp::Mul && (lm || rm) && !(std::holds_alternative<ScalarType>(l) || std::holds_alternative<ScalarType>(r)))
        return matrix_multiply(arena, lhs, rhs, result);
    const bool lc = is_composite(arena, lhs.type);
    const bool rc = is_composite(arena, rhs.type);
    if (!lc && !rc) return scalar_binary(arena, op, lhs, rhs, result);
    ConstantValue out;
    out.type = result;
    auto element = arena.element_of(result);
    // Each component result uses the element type of `result` (bool for a vector comparison). The
    // count comes from whichever side is composite, and a scalar side is reused for every
    // component, so vec3 * 2.0 performs three scalar multiplies.
    TypeHandle element_type = element ? *element : result;
    std::size_t count = lc ? lhs.components.size() : rhs.components.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto c = binary(arena, op, lc ? lhs.components[i] : lhs, rc ? rhs.components[i] : rhs, element_type);
        if (!c) return c;
        out.components.push_back(std::move(*c));
    }
    return out;
}

}  // namespace trovik::wgsl::const_eval
