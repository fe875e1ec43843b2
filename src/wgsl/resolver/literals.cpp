/*
 * Turns a literal's spelling into its scalar type and value. The suffix picks the type, a hex
 * prefix picks the base, and the parsed value is checked against that type's range. Integers are
 * parsed as unsigned 64-bit and compared with a per-type maximum. Floats are parsed as double and
 * passed through round_float, which rejects values the target type cannot hold.
 */
#include "wgsl/resolver/literals.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "wgsl/resolver/const_eval.h"

namespace trovik::wgsl {
namespace {

std::expected<LiteralValue, std::string> int_literal(const LiteralExpr& literal, std::string_view text) {
    std::string_view digits = text;
    if (literal.suffix != LiteralSuffix::None) digits.remove_suffix(1);
    int base = 10;
    if (literal.hex) {
        // Drops the two-character hex prefix, because from_chars accepts digits only.
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // An overflowing parse is reported as out of range, not as invalid: `99999999999999999999`
    // gets the range message.
    bool too_big = ec == std::errc::result_out_of_range;
    if (ec != std::errc{} && !too_big) return std::unexpected(fmt::format("invalid integer literal '{}'", text));
    Scalar scalar = kAbstractInt;
    // With no suffix the limit is INT64_MAX. So `2147483648i` fails against INT32_MAX, while
    // `4294967295u` fits.
    std::uint64_t max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (literal.suffix == LiteralSuffix::I) {
        scalar = kI32;
        max = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    } else if (literal.suffix == LiteralSuffix::U) {
        scalar = kU32;
        max = std::numeric_limits<std::uint32_t>::max();
    }
    if (too_big || value > max)
        return std::unexpected(fmt::format("literal '{}' is out of range for {}", text, debug_scalar(scalar)));
    // Every accepted value is at most INT64_MAX, so the signed cast keeps it unchanged.
    return LiteralValue{scalar, ScalarValue{static_cast<std::int64_t>(value)}};
}

std::expected<LiteralValue, std::string> float_literal(const LiteralExpr& literal, std::string_view text) {
    std::string_view digits = text;
    Scalar scalar = kAbstractFloat;
    if (literal.suffix == LiteralSuffix::F) scalar = kF32;
    if (literal.suffix == LiteralSuffix::H) scalar = kF16;
    // An integer spelling with a float suffix (`1f`) is a float literal too.
    if (literal.suffix == LiteralSuffix::F || literal.suffix == LiteralSuffix::H) digits.remove_suffix(1);
    double value = 0;
    std::from_chars_result result{};
    if (literal.hex) {
        digits.remove_prefix(2);
        result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::hex);
    } else {
        result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow gives a tiny or zero value, which is fine; overflow is not.
        if (std::isinf(value) || std::fabs(value) > 1.0)
            return std::unexpected(fmt::format("literal '{}' is out of range for {}", text, debug_scalar(scalar)));
    } else if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        return std::unexpected(fmt::format("invalid floating-point literal '{}'", text));
    }
    auto rounded = const_eval::round_float(scalar, value);
    if (!rounded)
        return std::unexpected(fmt::format("literal '{}' is out of range for {}", text, debug_scalar(scalar)));
    // A hex float whose f32 or f16 rounding differs from the parsed double is rejected; decimal
    // literals and AbstractFloat are rounded silently.
    if (literal.hex && scalar != kAbstractFloat && *rounded != value)
        return std::unexpected(fmt::format("literal '{}' is not exactly representable in {}", text, debug_scalar(scalar)));
    return LiteralValue{scalar, ScalarValue{*rounded}};
}

}  // namespace

std::expected<LiteralValue, std::string> literal_value(const LiteralExpr& literal, std::string_view text) {
    switch (literal.kind) {
        // The boolean value comes from the node itself; `text` is not read.
        case LiteralKind::Bool: return LiteralValue{kBool, ScalarValue{literal.bool_value}};
        case LiteralKind::Int:
            // An integer spelling with an f or h suffix goes to float parsing, which strips the
            // suffix itself.
            if (literal.suffix == LiteralSuffix::F || literal.suffix == LiteralSuffix::H)
                return float_literal(literal, text);
            return int_literal(literal, text);
        case LiteralKind::Float: return float_literal(literal, text);
    }
    // Reached only when kind holds a value outside its three enumerators.
    return std::unexpected(std::string("invalid literal"));
}

}  // namespace trovik::wgsl
