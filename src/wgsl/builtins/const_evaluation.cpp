// Constant evaluation of the built-in functions marked `const`. Arguments
// are first converted to the parameter types of the resolved overload; float
// results are rounded to their type, and a result that is not finite in its
// type, an argument outside the function's domain, or an AbstractInt result
// that overflows 64 bits is an error. Functions defined by a formula (dot,
// length, cross, mix, refract, ...) are computed by that formula one
// operation at a time in the argument type, so an intermediate value that
// overflows is an error too. Concrete integer results wrap.

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_call.h"
#include "wgsl/builtins/float16.h"
#include "wgsl/builtins/float_steps.h"
#include "wgsl/resolver/const_eval.h"

namespace trovik::wgsl::builtins {
namespace {

using enum BuiltinFunction;
using Result = std::expected<ConstantValue, std::string>;
using ScalarResult = std::expected<ScalarValue, std::string>;
using const_eval::as_bool;
using const_eval::as_double;
using const_eval::as_int;

// Carries the arena, the function and its display name through one evaluation. evaluate dispatches
// on the function, and the map helpers run per-component lambdas, so every error message can name
// the function.
struct Evaluator {
    TypeArena& arena;
    BuiltinFunction function;
    std::string_view name;

    // Builds the text for arguments outside a function's mathematical domain, such as a negative
    // value passed to sqrt.
    std::string domain_error(std::string_view detail) const {
        return fmt::format("'{}' is called outside its domain: {}", name, detail);
    }

    // When the value's type has no scalar, kBool is used; wrapped leaves such a value unchanged.
    Scalar scalar_of(const ConstantValue& v) const { return arena.scalar_of(v.type).value_or(kBool); }

    ConstantValue scalar(Scalar s, ScalarValue v) const { return ConstantValue{arena.scalar(s), v, {}}; }

    // A float result rounded to `s`.
    ScalarResult rounded(Scalar s, double x) const {
        // NaN is rejected here, before rounding, so round_float only ever sees numbers.
        if (std::isnan(x)) return std::unexpected(fmt::format("'{}' produces NaN", name));
        // round_float's own error, such as a value out of range for s, is prefixed with the
        // function name.
        auto r = const_eval::round_float(s, x);
        if (!r) return std::unexpected(fmt::format("'{}': {}", name, r.error()));
        return ScalarValue{*r};
    }

    // An integer result in `s`: concrete integers wrap, AbstractInt must fit.
    ScalarValue wrapped(Scalar s, std::int64_t x) const {
        // Keeps the low 32 bits, then reinterprets the sign: 0xFFFFFFFF becomes -1 for i32 but
        // 4294967295 for u32, and 2^32 + 5 becomes 5 for either.
        if (s == kI32) return ScalarValue{static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(x)))};
        if (s == kU32) return ScalarValue{static_cast<std::int64_t>(static_cast<std::uint32_t>(x))};
        // AbstractInt and every other scalar pass through unchanged, so callers must check
        // AbstractInt overflow themselves.
        return ScalarValue{x};
    }

    // Applies `fn` to each component position of the arguments (scalar
    // arguments take part at every position) and builds a value of
    // `result_type`.
    template <typename Fn>
    Result map(TypeHandle result_type, std::span<const ConstantValue> args, Fn fn) const {
        // n is the widest argument's component count. Index i is read from every vector argument,
        // so vector arguments must share this count.
        std::size_t n = 0;
        for (const ConstantValue& a : args) n = std::max(n, a.components.size());
        // The scalar of the result type decides rounding and wrapping in fn; kBool is used when
        // the result has no scalar.
        const Scalar rs = arena.scalar_of(result_type).value_or(kBool);
        // One pointer per argument, reused at every component position, so fn sees the arguments
        // in their original order.
        std::vector<const ConstantValue*> at(args.size());
        auto run = [&](std::size_t i) -> ScalarResult {
            for (std::size_t j = 0; j < args.size(); ++j)
                at[j] = args[j].components.empty() ? &args[j] : &args[j].components[i];
            return fn(at, rs);
        };
        // All arguments are scalars, so fn is called once and the result is a scalar value, not a
        // composite.
        if (n == 0) {
            ScalarResult r = run(0);
            if (!r) return std::unexpected(r.error());
            return ConstantValue{result_type, *r, {}};
        }
        // The scalar slot of a composite holds false; the real values live in components, each
        // typed as the scalar rs.
        ConstantValue out{result_type, false, {}};
        for (std::size_t i = 0; i < n; ++i) {
            ScalarResult r = run(i);
            // The first failing component aborts the whole result with that component's error.
            if (!r) return std::unexpected(r.error());
            out.components.push_back(scalar(rs, *r));
        }
        return out;
    }

    // Converts every argument at a position to double, lets fn compute one double or a domain
    // error, and rounds that double to the result's scalar.
    template <typename Fn>
    Result map_float(TypeHandle result_type, std::span<const ConstantValue> args, Fn fn) const {
        return map(result_type, args, [&](const std::vector<const ConstantValue*>& a, Scalar s) -> ScalarResult {
            std::vector<double> x;
            for (const ConstantValue* v : a) x.push_back(as_double(*v));
            std::expected<double, std::string> r = fn(x);
            if (!r) return std::unexpected(r.error());
            return rounded(s, *r);
        });
    }

    // Like map_float, with the formula computed step by step in the result's
    // scalar type.
    template <typename Fn>
    Result map_steps(TypeHandle result_type, std::span<const ConstantValue> args, Fn fn) const {
        return map(result_type, args, [&](const std::vector<const ConstantValue*>& a, Scalar s) -> ScalarResult {
            std::vector<double> x;
            for (const ConstantValue* v : a) x.push_back(as_double(*v));
            // A fresh FloatSteps for each component records the first intermediate value that does
            // not fit in scalar s.
            FloatSteps steps(s, name);
            const double r = fn(steps, x);
            // A step error takes priority over the final rounding, so an overflow in the middle is
            // reported even when the final result would fit.
            if (steps.error()) return std::unexpected(*steps.error());
            return rounded(s, r);
        });
    }

    // A float vector (or scalar) of `result_type` from the component values,
    // or the first error of `steps`.
    Result float_result(TypeHandle result_type, const FloatSteps& steps, std::span<const double> out) const;

    Result unary_float(TypeHandle t, const ConstantValue& v) const;
    Result evaluate(TypeHandle result, std::span<const ConstantValue> a) const;
};

// A scalar yields a one-element list; a vector yields one element per component, in order.
std::vector<double> doubles(const ConstantValue& v) {
    std::vector<double> out;
    if (v.components.empty()) out.push_back(as_double(v));
    for (const ConstantValue& c : v.components) out.push_back(as_double(c));
    return out;
}

// std::round rounds halves away from zero. At an exact half, doubling the rounded half of x gives
// the even neighbour: 2.5 gives 2*round(1.25) = 2, 3.5 gives 2*round(1.75) = 4, and -2.5 gives -2.
double round_half_even(double x) {
    double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return r;
}

// Keeps the low 32 bits of the integer, so -1 becomes 0xFFFFFFFF; used by the bit and packing
// functions.
std::uint32_t u32_of(const ConstantValue& v) { return static_cast<std::uint32_t>(as_int(v)); }

Result Evaluator::float_result(TypeHandle result_type, const FloatSteps& steps, std::span<const double> out) const {
    // Any recorded step error is returned before any component is rounded.
    if (steps.error()) return std::unexpected(*steps.error());
    const Scalar s = arena.scalar_of(result_type).value_or(kF32);
    // For a scalar result only out[0] is used; for a vector result every entry becomes a component
    // typed as scalar s.
    if (!std::holds_alternative<VectorType>(arena.inner(result_type))) {
        auto r = rounded(s, out[0]);
        if (!r) return std::unexpected(r.error());
        return ConstantValue{result_type, *r, {}};
    }
    ConstantValue v{result_type, false, {}};
    for (double c : out) {
        auto r = rounded(s, c);
        if (!r) return std::unexpected(r.error());
        v.components.push_back(scalar(s, *r));
    }
    return v;
}

Result Evaluator::unary_float(TypeHandle t, const ConstantValue& v) const {
    // The function is copied so that the per-component lambda can switch on it.
    const BuiltinFunction f = function;
    return map_float(t, std::span(&v, 1), [&](const std::vector<double>& x) -> std::expected<double, std::string> {
        const double e = x[0];
        switch (f) {
        case Acos:
        case Asin:
            // Out-of-domain inputs return an error instead of letting the library produce NaN; 1.5
            // for acos fails here.
            if (e < -1.0 || e > 1.0) return std::unexpected(domain_error(fmt::format("{} is outside [-1, 1]", e)));
            return f == Acos ? std::acos(e) : std::asin(e);
        case Acosh:
            if (e < 1.0) return std::unexpected(domain_error(fmt::format("{} is less than 1", e)));
            return std::acosh(e);
        case Asinh: return std::asinh(e);
        case Atan: return std::atan(e);
        case Atanh:
            if (e <= -1.0 || e >= 1.0) return std::unexpected(domain_error(fmt::format("{} is outside (-1, 1)", e)));
            return std::atanh(e);
        case Ceil: return std::ceil(e);
        case Cos: return std::cos(e);
        case Cosh: return std::cosh(e);
        // Computed in double and rounded afterwards by map_float, so pi gives 180 before rounding
        // to the result type.
        case Degrees: return e * (180.0 / std::numbers::pi);
        case Radians: return e * (std::numbers::pi / 180.0);
        case Exp: return std::exp(e);
        case Exp2: return std::exp2(e);
        case Floor: return std::floor(e);
        // Uses floor, not trunc, so fract(-0.25) is 0.75.
        case Fract: return e - std::floor(e);
        case InverseSqrt:
            // Zero is also excluded because 1/sqrt(0) would be infinite.
            if (e <= 0.0) return std::unexpected(domain_error(fmt::format("{} is not positive", e)));
            return 1.0 / std::sqrt(e);
        case Log:
        case Log2:
            if (e <= 0.0) return std::unexpected(domain_error(fmt::format("{} is not positive", e)));
            return f == Log ? std::log(e) : std::log2(e);
        case Round: return round_half_even(e);
        // Clamps to [0, 1]: 1.5 gives 1 and -0.2 gives 0.
        case Saturate: return std::fmin(std::fmax(e, 0.0), 1.0);
        case Sin: return std::sin(e);
        case Sinh: return std::sinh(e);
        case Sqrt:
            if (e < 0.0) return std::unexpected(domain_error(fmt::format("{} is negative", e)));
            return std::sqrt(e);
        case Tan: return std::tan(e);
        case Tanh: return std::tanh(e);
        case Trunc: return std::trunc(e);
        // evaluate's list of unary cases matches this switch, so this arm is not reached from
        // evaluate.
        default: return std::unexpected(std::string("not a unary float function"));
        }
    });
}

int leading_zeros(std::uint32_t v) { return std::countl_zero(v); }

// The determinant of the leading `n` x `n` block of `m` (columns of rows).
double determinant(FloatSteps& st, const std::vector<std::vector<double>>& m, std::size_t n) {
    // Base case of the recursion for a 2x2 matrix. m is indexed [column][row], so the result is
    // m00*m11 - m10*m01, each product and the difference checked.
    if (n == 2) return st.sub(st.mul(m[0][0], m[1][1]), st.mul(m[1][0], m[0][1]));
    double sum = 0.0;
    for (std::size_t row = 0; row < n; ++row) {
        // The minor drops column 0 and the row being expanded, keeping the [column][row] layout.
        std::vector<std::vector<double>> minor(n - 1);
        for (std::size_t c = 1; c < n; ++c)
            for (std::size_t r = 0; r < n; ++r)
                if (r != row) minor[c - 1].push_back(m[c][r]);
        const double term = st.mul(m[0][row], determinant(st, minor, n - 1));
        // The sign alternates by row: the first term is taken as it is, odd rows are subtracted
        // and even rows are added, so a 3x3 gives t0 - t1 + t2.
        sum = row == 0 ? term : row % 2 == 0 ? st.add(sum, term) : st.sub(sum, term);
    }
    return sum;
}

Result Evaluator::evaluate(TypeHandle result, std::span<const ConstantValue> a) const {
    // Wraps map for integer and bit functions, which compute a ScalarValue directly without
    // rounding.
    auto ints = [&](auto fn) {
        return map(result, a, [&](const std::vector<const ConstantValue*>& x, Scalar s) -> ScalarResult {
            return fn(x, s);
        });
    };
    switch (function) {
    case Acos: case Acosh: case Asin: case Asinh: case Atan: case Atanh: case Ceil: case Cos: case Cosh:
    case Degrees: case Exp: case Exp2: case Floor: case Fract: case InverseSqrt: case Log: case Log2:
    case Radians: case Round: case Saturate: case Sin: case Sinh: case Sqrt: case Tan: case Tanh: case Trunc:
        // Every single-argument float function goes through unary_float, which holds its domain
        // checks.
        return unary_float(result, a[0]);

    case Atan2:
        return map_float(result, a, [](const std::vector<double>& x) -> std::expected<double, std::string> {
            return std::atan2(x[0], x[1]);
        });
    case Pow:
        return map_float(result, a, [&](const std::vector<double>& x) -> std::expected<double, std::string> {
            // Any negative base is an error, whatever the exponent; a zero base passes through to
            // std::pow.
            if (x[0] < 0.0) return std::unexpected(domain_error(fmt::format("the base {} is negative", x[0])));
            return std::pow(x[0], x[1]);
        });
    case Step:
        return map_float(result, a, [](const std::vector<double>& x) -> std::expected<double, std::string> {
            // Gives 1 when the edge is at or below x, so step(0.5, 0.7) is 1 and step(0.5, 0.5) is
            // also 1.
            return x[0] <= x[1] ? 1.0 : 0.0;
        });
    case Fma:
        return map_steps(result, a, [](FloatSteps& st, const std::vector<double>& x) {
            // The product and the sum are separate checked steps, so a product that overflows is
            // an error even if adding the third argument would bring it back into range.
            return st.add(st.mul(x[0], x[1]), x[2]);
        });
    case Mix:
        return map_steps(result, a, [](FloatSteps& st, const std::vector<double>& x) {
            // x*(1-t) + y*t, with each operation checked; mix(2, 4, 0.25) gives 1.5 + 1 = 2.5.
            return st.add(st.mul(x[0], st.sub(1.0, x[2])), st.mul(x[1], x[2]));
        });
    case Smoothstep:
        return map(result, a, [&](const std::vector<const ConstantValue*>& v, Scalar s) -> ScalarResult {
            const double edge0 = as_double(*v[0]), edge1 = as_double(*v[1]), x = as_double(*v[2]);
            // Equal edges would make the divisor below zero, so they are rejected before any step
            // runs.
            if (edge0 == edge1) return std::unexpected(fmt::format("'smoothstep' has equal edges ({})", edge0));
            FloatSteps st(s, name);
            // The clamp of t to [0, 1] is done outside FloatSteps, since clamping cannot overflow.
            const double t = std::fmin(std::fmax(st.div(st.sub(x, edge0), st.sub(edge1, edge0)), 0.0), 1.0);
            // Hermite curve t*t*(3 - 2t); t = 0.5 gives 0.25 * 2 = 0.5.
            const double r = st.mul(st.mul(t, t), st.sub(3.0, st.mul(2.0, t)));
            if (st.error()) return std::unexpected(*st.error());
            return rounded(s, r);
        });
    case Ldexp: {
        const Scalar s = arena.scalar_of(result).value_or(kF32);
        // The exponent bias of the result type: 15 for f16, 127 for f32, and 1023 for any other
        // scalar.
        const int bias = s == kF16 ? 15 : s == kF32 ? 127 : 1023;
        return map(result, a, [&](const std::vector<const ConstantValue*>& x, Scalar rs) -> ScalarResult {
            std::int64_t e = as_int(*x[1]);
            // Exponents above bias + 1 are rejected outright. For f32, e = 129 fails here, while e
            // = 128 goes on to ldexp and rounding.
            if (e > bias + 1) return std::unexpected(fmt::format("'ldexp' exponent {} is larger than {}", e, bias + 1));
            // Very negative exponents are raised to -2000 so that the narrowing to int cannot
            // overflow.
            return rounded(rs, std::ldexp(as_double(*x[0]), static_cast<int>(std::max<std::int64_t>(e, -2000))));
        });
    }
    case QuantizeToF16:
        return map(result, a, [&](const std::vector<const ConstantValue*>& x, Scalar) -> ScalarResult {
            // The value is rounded to f16 precision and kept as the component value of the result,
            // typed as rs. Any rounding failure is reported as being outside the range of f16.
            ScalarResult h = rounded(kF16, as_double(*x[0]));
            if (!h) return std::unexpected(fmt::format("'quantizeToF16': {} is outside the range of f16", as_double(*x[0])));
            return h;
        });

    case Abs:
    case Sign:
    case Max:
    case Min:
    case Clamp:
        return map(result, a, [&](const std::vector<const ConstantValue*>& x, Scalar s) -> ScalarResult {
            // The result's scalar picks the path: float results go through rounding, and integer
            // results are computed in int64.
            if (is_float(s)) {
                double v = as_double(*x[0]);
                switch (function) {
                case Abs: return rounded(s, std::fabs(v));
                // Zero, including -0.0, gives 0.
                case Sign: return rounded(s, v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0);
                case Max: return rounded(s, std::fmax(v, as_double(*x[1])));
                case Min: return rounded(s, std::fmin(v, as_double(*x[1])));
                default: {
                    double lo = as_double(*x[1]), hi = as_double(*x[2]);
                    // A low bound above the high bound is an error for both float and integer
                    // clamp.
                    if (lo > hi) return std::unexpected(fmt::format("'clamp' has low {} greater than high {}", lo, hi));
                    return rounded(s, std::fmin(std::fmax(v, lo), hi));
                }
                }
            }
            std::int64_t v = as_int(*x[0]);
            switch (function) {
            case Abs:
                // The absolute value of INT64_MIN cannot be represented, so AbstractInt fails
                // here.
                if (s == kAbstractInt && v == INT64_MIN) return std::unexpected(std::string("'abs' overflows AbstractInt"));
                // Negates through uint64 so the negation never overflows a signed value. For i32,
                // -2147483648 becomes 2^31, which wrapped turns back into -2147483648.
                return wrapped(s, v < 0 ? static_cast<std::int64_t>(0ull - static_cast<std::uint64_t>(v)) : v);
            case Sign: return ScalarValue{std::int64_t{v > 0 ? 1 : v < 0 ? -1 : 0}};
            case Max: return ScalarValue{std::max(v, as_int(*x[1]))};
            case Min: return ScalarValue{std::min(v, as_int(*x[1]))};
            default: {
                std::int64_t lo = as_int(*x[1]), hi = as_int(*x[2]);
                if (lo > hi) return std::unexpected(fmt::format("'clamp' has low {} greater than high {}", lo, hi));
                return ScalarValue{std::min(std::max(v, lo), hi)};
            }
            }
        });

    case CountLeadingZeros:
    case CountOneBits:
    case CountTrailingZeros:
    case FirstLeadingBit:
    case FirstTrailingBit:
    case ReverseBits:
        return ints([&](const std::vector<const ConstantValue*>& x, Scalar s) -> ScalarResult {
            // All the bit functions work on the low 32 bits of the argument.
            const std::uint32_t v = u32_of(*x[0]);
            std::int64_t r = 0;
            switch (function) {
            case CountLeadingZeros: r = std::countl_zero(v); break;
            case CountOneBits: r = std::popcount(v); break;
            case CountTrailingZeros: r = std::countr_zero(v); break;
            // Zero has no set bit and gives -1, which wrapped turns into 0xFFFFFFFF for u32.
            case FirstTrailingBit: r = v == 0 ? -1 : std::countr_zero(v); break;
            case FirstLeadingBit: {
                // For a negative i32 the bits are inverted, so the result is the highest bit that
                // differs from the sign bit: -2 (0xFFFFFFFE) gives w = 1 and the result 0, while
                // -1 gives -1.
                std::uint32_t w = (s == kI32 && (v & 0x80000000u)) ? ~v : v;
                r = w == 0 ? -1 : 31 - leading_zeros(w);
                break;
            }
            default: {
                std::uint32_t out = 0;
                for (int i = 0; i < 32; ++i)
                    if (v & (1u << i)) out |= 1u << (31 - i);
                r = out;
                break;
            }
            }
            return wrapped(s, r);
        });
    case ExtractBits:
    case InsertBits: {
        const bool insert = function == InsertBits;
        // extractBits takes (e, offset, count) and insertBits takes (e, newbits, offset, count),
        // hence the shifted argument positions.
        const std::uint32_t offset = u32_of(a[insert ? 2 : 1]);
        const std::uint32_t count = u32_of(a[insert ? 3 : 2]);
        // The sum is computed in 64 bits, so offset 0xFFFFFFFF plus count 2 cannot wrap below 32
        // and slip past the check.
        if (static_cast<std::uint64_t>(offset) + count > 32) {
            return std::unexpected(fmt::format("'{}': offset {} plus count {} is more than 32 bits", name, offset, count));
        }
        return ints([&](const std::vector<const ConstantValue*>& x, Scalar s) -> ScalarResult {
            const std::uint32_t v = u32_of(*x[0]);
            // A zero count selects no bits: insert returns e unchanged and extract returns 0.
            if (count == 0) return insert ? wrapped(s, v) : ScalarValue{std::int64_t{0}};
            // A count of 32 forces offset 0 through the check above, and building the full mask
            // directly avoids shifting by 32. For count 4 and offset 8 the mask is 0xF00.
            const std::uint32_t mask = count == 32 ? 0xffffffffu : ((1u << count) - 1u) << offset;
            if (insert) {
                const std::uint32_t bits = u32_of(*x[1]);
                // The new bits are shifted into place and cut to the mask; the other bits of e are
                // kept.
                return wrapped(s, (v & ~mask) | ((bits << offset) & mask));
            }
            std::uint32_t r = (v & mask) >> offset;
            // For i32 the top extracted bit is sign-extended: extracting 4 bits that read 0b1000
            // gives 0xFFFFFFF8, which is -8.
            if (s == kI32 && count < 32 && (r & (1u << (count - 1)))) r |= ~((1u << count) - 1u);
            return wrapped(s, r);
        });
    }
    case Dot4U8Packed:
    case Dot4I8Packed: {
        // The four bytes of each argument are read from the lowest byte up and multiplied
        // pairwise.
        const std::uint32_t x = u32_of(a[0]), y = u32_of(a[1]);
        std::int64_t sum = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint32_t bx = (x >> (8 * i)) & 0xff, by = (y >> (8 * i)) & 0xff;
            if (function == Dot4U8Packed) {
                // Each unsigned product is at most 255 * 255, so the 32-bit multiplication cannot
                // overflow.
                sum += static_cast<std::int64_t>(bx * by);
            } else {
                // The bytes are read as signed, so 0xFF counts as -1 and 0xFF · 0xFF contributes
                // 1.
                sum += static_cast<std::int64_t>(static_cast<std::int8_t>(bx)) * static_cast<std::int8_t>(by);
            }
        }
        // An empty value of the result type is built only to look up the result's scalar for
        // wrapping.
        return ConstantValue{result, wrapped(scalar_of(ConstantValue{result, false, {}}), sum), {}};
    }

    case Dot: {
        const Scalar s = arena.scalar_of(result).value_or(kF32);
        if (is_float(s)) {
            FloatSteps st(s, name);
            // Each product and each partial sum is a checked step in the result's float type.
            const double sum = st.dot(doubles(a[0]), doubles(a[1]));
            return float_result(result, st, std::span(&sum, 1));
        }
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < a[0].components.size(); ++i) {
            std::int64_t p = 0;
            const std::int64_t x = as_int(a[0].components[i]), y = as_int(a[1].components[i]);
            if (s == kAbstractInt) {
                // AbstractInt must not overflow, so both the product and the running sum are
                // checked.
                if (__builtin_mul_overflow(x, y, &p) || __builtin_add_overflow(sum, p, &sum))
                    return std::unexpected(std::string("'dot' overflows AbstractInt"));
            } else {
                // Concrete integers accumulate in wrapping uint64 arithmetic, and wrapped then
                // cuts the sum to 32 bits: for i32, (65536, 0) · (65536, 0) is 2^32, which becomes
                // 0.
                sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum) +
                                                static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y));
            }
        }
        return ConstantValue{result, wrapped(s, sum), {}};
    }
    case Length:
    case Distance: {
        const Scalar s = arena.scalar_of(result).value_or(kF32);
        FloatSteps st(s, name);
        std::vector<double> e = doubles(a[0]);
        if (function == Distance) {
            const std::vector<double> e2 = doubles(a[1]);
            // distance is the length of e1 - e2, with each subtraction checked.
            for (std::size_t i = 0; i < e.size(); ++i) e[i] = st.sub(e[i], e2[i]);
        }
        const double len = st.length(e);
        return float_result(result, st, std::span(&len, 1));
    }
    case Normalize:
    case FaceForward:
    case Reflect:
    case Refract:
    case Cross: {
        const Scalar s = arena.scalar_of(result).value_or(kF32);
        FloatSteps st(s, name);
        const std::vector<double> e1 = doubles(a[0]);
        std::vector<double> out(e1.size());
        if (function == Normalize) {
            const double len = st.length(e1);
            // The zero-length check is skipped when a step has already failed; in that case
            // float_result reports that error instead.
            if (!st.error() && len == 0.0) return std::unexpected(domain_error("the zero vector has no direction"));
            for (std::size_t i = 0; i < e1.size(); ++i) out[i] = st.div(e1[i], len);
        } else if (function == FaceForward) {
            const double d = st.dot(doubles(a[1]), doubles(a[2]));
            // Keeps e1 when dot(e2, e3) is negative and negates it otherwise. The negation is
            // exact, so it is not a step.
            for (std::size_t i = 0; i < e1.size(); ++i) out[i] = d < 0.0 ? e1[i] : -e1[i];
        } else if (function == Reflect) {
            // e1 - 2 * dot(e2, e1) * e2
            const std::vector<double> e2 = doubles(a[1]);
            const double twice = st.mul(2.0, st.dot(e2, e1));
            for (std::size_t i = 0; i < e1.size(); ++i) out[i] = st.sub(e1[i], st.mul(twice, e2[i]));
        } else if (function == Refract) {
            // k = 1 - e3 * e3 * (1 - dot(e2, e1) * dot(e2, e1)); 0 when k < 0,
            // else e3 * e1 - (e3 * dot(e2, e1) + sqrt(k)) * e2
            const std::vector<double> e2 = doubles(a[1]);
            const double e3 = as_double(a[2]);
            const double d = st.dot(e2, e1);
            const double k = st.sub(1.0, st.mul(st.mul(e3, e3), st.sub(1.0, st.mul(d, d))));
            // When k is negative, or a step has failed, out keeps its zero-initialised entries,
            // giving the zero vector.
            if (!st.error() && k >= 0.0) {
                const double factor = st.add(st.mul(e3, d), st.sqrt(k));
                for (std::size_t i = 0; i < e1.size(); ++i) out[i] = st.sub(st.mul(e3, e1[i]), st.mul(factor, e2[i]));
            }
        } else {
            const std::vector<double> b = doubles(a[1]);
            // term(i, j) is e1[i]*b[j] - e1[j]*b[i]; the three terms give the x, y and z
            // components of the cross product.
            auto term = [&](std::size_t i, std::size_t j) { return st.sub(st.mul(e1[i], b[j]), st.mul(e1[j], b[i])); };
            out = {term(1, 2), term(2, 0), term(0, 1)};
        }
        // float_result returns the first recorded step error before rounding the components.
        return float_result(result, st, out);
    }
    case Determinant: {
        // Laplace expansion along the first column, one operation at a time.
        const std::size_t n = a[0].components.size();
        std::vector<std::vector<double>> m;  // m[column][row]
        for (const ConstantValue& column : a[0].components) m.push_back(doubles(column));
        FloatSteps st(arena.scalar_of(result).value_or(kF32), name);
        const double d = determinant(st, m, n);
        return float_result(result, st, std::span(&d, 1));
    }
    case Transpose: {
        // The result is a columns x rows matrix. Its column c, row r comes from the argument's
        // column r, row c, so the argument must have mt.rows columns of mt.columns rows.
        const auto& mt = std::get<MatrixType>(arena.inner(result));
        const TypeHandle column = arena.vector(mt.rows, mt.scalar);
        ConstantValue out{result, false, {}};
        for (std::size_t c = 0; c < mt.columns; ++c) {
            ConstantValue col{column, false, {}};
            for (std::size_t r = 0; r < mt.rows; ++r) col.components.push_back(a[0].components[r].components[c]);
            out.components.push_back(std::move(col));
        }
        return out;
    }
    case Frexp:
    case Modf: {
        // The result is a two-member struct: the fractional part (or mantissa) first, then the
        // whole part (or exponent).
        const auto& st = std::get<StructType>(arena.inner(result));
        const TypeHandle first = st.members[0].type, second = st.members[1].type;
        // Both are overwritten below; the copies only give them a starting value.
        ConstantValue fract = a[0], other = a[0];
        auto split = [&](const ConstantValue& v, ConstantValue& f, ConstantValue& o, TypeHandle ft,
                         TypeHandle ot) -> std::optional<std::string> {
            const double x = as_double(v);
            if (function == Modf) {
                // trunc rounds toward zero, so -2.5 splits into fract -0.5 and whole -2.
                const double whole = std::trunc(x);
                f = ConstantValue{ft, x - whole, {}};
                o = ConstantValue{ot, whole, {}};
            } else {
                int e = 0;
                // frexp gives a mantissa in [0.5, 1) and an integer exponent, so 8 splits into 0.5
                // and 4.
                const double m = std::frexp(x, &e);
                f = ConstantValue{ft, m, {}};
                o = ConstantValue{ot, std::int64_t{e}, {}};
            }
            return std::nullopt;
        };
        if (a[0].components.empty()) {
            split(a[0], fract, other, first, second);
        } else {
            fract = ConstantValue{first, false, {}};
            other = ConstantValue{second, false, {}};
            // For a vector argument, the component types are the scalars of the two struct
            // members' vector types.
            const TypeHandle fs = arena.scalar(*arena.scalar_of(first));
            const TypeHandle os = arena.scalar(*arena.scalar_of(second));
            for (const ConstantValue& c : a[0].components) {
                ConstantValue f, o;
                split(c, f, o, fs, os);
                fract.components.push_back(std::move(f));
                other.components.push_back(std::move(o));
            }
        }
        // The struct value lists its members in declaration order, so fract must come first.
        return ConstantValue{result, false, {std::move(fract), std::move(other)}};
    }

    case All:
    case Any: {
        // A scalar bool is both its own all and its own any.
        if (a[0].components.empty()) return ConstantValue{result, as_bool(a[0]), {}};
        bool all = true, any = false;
        for (const ConstantValue& c : a[0].components) {
            all = all && as_bool(c);
            any = any || as_bool(c);
        }
        return ConstantValue{result, function == All ? all : any, {}};
    }
    case Select: {
        // select(f, t, cond) picks a[1] where cond is true; a scalar condition picks a whole
        // argument.
        if (a[2].components.empty()) return as_bool(a[2]) ? a[1] : a[0];
        ConstantValue out{result, false, {}};
        for (std::size_t i = 0; i < a[2].components.size(); ++i)
            out.components.push_back(as_bool(a[2].components[i]) ? a[1].components[i] : a[0].components[i]);
        return out;
    }

    case Pack4x8Snorm:
    case Pack4x8Unorm:
    case Pack2x16Snorm:
    case Pack2x16Unorm:
    case Pack2x16Float:
    case Pack4xI8:
    case Pack4xU8:
    case Pack4xI8Clamp:
    case Pack4xU8Clamp: {
        const std::size_t n = a[0].components.size();
        // Four components are packed 8 bits each, and two components 16 bits each; component i
        // lands at bits * i.
        const int bits = n == 4 ? 8 : 16;
        const std::uint32_t mask = (1u << bits) - 1u;
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const ConstantValue& c = a[0].components[i];
            std::int64_t v = 0;
            switch (function) {
            // Clamps to [-1, 1], scales and rounds half up with floor(0.5 + x): 0.5 gives
            // floor(64.0) = 64.
            case Pack4x8Snorm: v = static_cast<std::int64_t>(std::floor(0.5 + 127.0 * std::fmin(1.0, std::fmax(-1.0, as_double(c))))); break;
            case Pack4x8Unorm: v = static_cast<std::int64_t>(std::floor(0.5 + 255.0 * std::fmin(1.0, std::fmax(0.0, as_double(c))))); break;
            case Pack2x16Snorm: v = static_cast<std::int64_t>(std::floor(0.5 + 32767.0 * std::fmin(1.0, std::fmax(-1.0, as_double(c))))); break;
            case Pack2x16Unorm: v = static_cast<std::int64_t>(std::floor(0.5 + 65535.0 * std::fmin(1.0, std::fmax(0.0, as_double(c))))); break;
            case Pack2x16Float: {
                auto h = const_eval::round_float(kF16, as_double(c));
                if (!h) return std::unexpected(fmt::format("'pack2x16float': {} is outside the range of f16", as_double(c)));
                // The f16 bit pattern of the component, after it has been rounded to f16.
                v = f16_bits(*h);
                break;
            }
            case Pack4xI8Clamp: v = std::clamp<std::int64_t>(as_int(c), -128, 127); break;
            case Pack4xU8Clamp: v = std::clamp<std::int64_t>(as_int(c), 0, 255); break;
            default: v = as_int(c); break;
            }
            // Masking cuts negative values to the field width, so -1 in an 8-bit field becomes
            // 0xFF.
            packed |= (static_cast<std::uint32_t>(v) & mask) << (bits * i);
        }
        // The packed word is stored as a non-negative int64, the form used here for u32 values.
        return ConstantValue{result, std::int64_t{packed}, {}};
    }
    case Unpack4x8Snorm:
    case Unpack4x8Unorm:
    case Unpack2x16Snorm:
    case Unpack2x16Unorm:
    case Unpack2x16Float:
    case Unpack4xI8:
    case Unpack4xU8: {
        const auto& vt = std::get<VectorType>(arena.inner(result));
        const std::uint32_t v = u32_of(a[0]);
        const int bits = vt.size == 4 ? 8 : 16;
        const std::uint32_t mask = (1u << bits) - 1u;
        ConstantValue out{result, false, {}};
        for (int i = 0; i < vt.size; ++i) {
            const std::uint32_t raw = (v >> (bits * i)) & mask;
            // The raw field is reinterpreted as signed for the snorm and I8 cases; 0x80 reads as
            // -128.
            const std::int64_t s = bits == 8 ? static_cast<std::int8_t>(raw) : static_cast<std::int16_t>(raw);
            ScalarValue c;
            switch (function) {
            // -128 / 127 falls below -1, so the result is raised to -1.
            case Unpack4x8Snorm: c = std::fmax(static_cast<double>(s) / 127.0, -1.0); break;
            case Unpack4x8Unorm: c = static_cast<double>(raw) / 255.0; break;
            case Unpack2x16Snorm: c = std::fmax(static_cast<double>(s) / 32767.0, -1.0); break;
            case Unpack2x16Unorm: c = static_cast<double>(raw) / 65535.0; break;
            case Unpack2x16Float: {
                const double h = f16_value(static_cast<std::uint16_t>(raw));
                // f16 infinities and NaN cannot become a constant, so they are errors.
                if (!std::isfinite(h)) return std::unexpected(std::string("'unpack2x16float' produces a value that is not finite"));
                c = h;
                break;
            }
            case Unpack4xI8: c = s; break;
            default: c = std::int64_t{raw}; break;
            }
            // Float components are rounded to f32; integer components are stored as they are.
            if (auto* d = std::get_if<double>(&c)) {
                auto r = rounded(kF32, *d);
                if (!r) return std::unexpected(r.error());
                c = *r;
            }
            // Each component is typed as the scalar of the result vector.
            out.components.push_back(scalar(vt.scalar, c));
        }
        return out;
    }
    // Any function not listed above has no constant evaluation and is reported here.
    default: return std::unexpected(fmt::format("'{}' cannot be evaluated at shader-creation time", name));
    }
}

// The bits of the components of a 32-bit or f16 scalar or vector value,
// 16 bits per f16 component, from the first component up.
std::vector<std::uint32_t> words_of(const TypeArena& arena, const ConstantValue& v) {
    std::vector<const ConstantValue*> parts;
    // A scalar is treated as a single component so that both shapes go through one loop.
    if (v.components.empty()) parts.push_back(&v);
    for (const ConstantValue& c : v.components) parts.push_back(&c);
    const Scalar s = arena.scalar_of(v.type).value_or(kU32);
    std::vector<std::uint32_t> halves_or_words;
    for (const ConstantValue* p : parts) {
        // The double is narrowed to float first, and the bits of that float are taken.
        if (s == kF32) halves_or_words.push_back(std::bit_cast<std::uint32_t>(static_cast<float>(as_double(*p))));
        else if (s == kF16) halves_or_words.push_back(f16_bits(as_double(*p)));
        else halves_or_words.push_back(static_cast<std::uint32_t>(as_int(*p)));
    }
    // Every scalar except f16 gives one 32-bit word per component.
    if (s != kF16) return halves_or_words;
    std::vector<std::uint32_t> words;
    // f16 halves are combined in pairs, the earlier component in the low 16 bits.
    for (std::size_t i = 0; i + 1 < halves_or_words.size(); i += 2)
        words.push_back(halves_or_words[i] | (halves_or_words[i + 1] << 16));
    return words;
}

Result bitcast_value(TypeArena& arena, const ConstantValue& value, TypeHandle target) {
    // A bitcast to the value's own type returns the value unchanged.
    if (value.type == target) return value;
    // From AbstractInt the value must fit u32 as it is: no reinterpretation.
    if (arena.scalar_of(value.type) == kAbstractInt) return const_eval::convert(arena, value, target);
    // The source is reduced to 32-bit words, so any source and target of equal total size share
    // one path.
    std::vector<std::uint32_t> words = words_of(arena, value);
    const Scalar s = arena.scalar_of(target).value_or(kU32);
    std::vector<ScalarValue> out;
    auto push = [&](std::uint32_t w) -> std::optional<std::string> {
        if (s == kF32) {
            const float f = std::bit_cast<float>(w);
            if (!std::isfinite(f)) return "'bitcast' produces an f32 value that is not finite";
            out.push_back(static_cast<double>(f));
        } else if (s == kI32) {
            out.push_back(static_cast<std::int64_t>(static_cast<std::int32_t>(w)));
        } else if (s == kU32) {
            out.push_back(static_cast<std::int64_t>(w));
        }
        return std::nullopt;
    };
    // An f16 target takes two halves from each word, the low half first, matching the order in
    // words_of.
    if (s == kF16) {
        for (std::uint32_t w : words)
            for (std::uint32_t h : {w & 0xffffu, w >> 16}) {
                const double d = f16_value(static_cast<std::uint16_t>(h));
                if (!std::isfinite(d)) return std::unexpected(std::string("'bitcast' produces an f16 value that is not finite"));
                out.push_back(d);
            }
    } else {
        for (std::uint32_t w : words)
            if (auto e = push(w)) return std::unexpected(*e);
    }
    // With no words at all there is nothing to build, so the call is an error.
    if (out.empty()) return std::unexpected(std::string("'bitcast' has no value to reinterpret"));
    // A scalar target takes the first reinterpreted value; a vector target takes one component per
    // value.
    if (!std::holds_alternative<VectorType>(arena.inner(target))) return ConstantValue{target, out.front(), {}};
    ConstantValue v{target, false, {}};
    const TypeHandle component = arena.scalar(s);
    for (const ScalarValue& c : out) v.components.push_back(ConstantValue{component, c, {}});
    return v;
}

}  // namespace

std::expected<ConstantValue, std::string> evaluate_builtin_call(TypeArena& arena, const ResolvedCall& call,
                                                                std::span<const ConstantValue> arguments) {
    // A call with no result type, or with a different number of arguments than parameters, cannot
    // be evaluated.
    if (!call.result || arguments.size() != call.parameters.size()) {
        return std::unexpected(fmt::format("'{}' cannot be evaluated at shader-creation time", builtin_name(call.function)));
    }
    std::vector<ConstantValue> converted;
    converted.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Arguments already of the parameter type are copied; the others are converted, such as
        // AbstractFloat to f32, and the first failed conversion is returned.
        if (arguments[i].type == call.parameters[i]) {
            converted.push_back(arguments[i]);
            continue;
        }
        auto c = const_eval::convert(arena, arguments[i], call.parameters[i]);
        if (!c) return std::unexpected(c.error());
        converted.push_back(std::move(*c));
    }
    // bitcast works on bit patterns rather than on numbers, so it bypasses the Evaluator.
    if (call.function == Bitcast) return bitcast_value(arena, converted[0], *call.result);
    Evaluator e{arena, call.function, builtin_name(call.function)};
    return e.evaluate(*call.result, converted);
}

}  // namespace trovik::wgsl::builtins
