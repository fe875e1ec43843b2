#include "preprocess/json_repair.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace trovik::preprocess {
namespace {

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// The code unit of a "\uXXXX" escape at `at`, if one stands there.
std::optional<unsigned> unicode_escape(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const auto digit = hex_digit(text[k]);
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
    }
    return value;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `text` is exactly one JSON number:
// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool is_json_number(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

bool is_number_byte(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

bool replace_lone_surrogate_escapes(std::string& text) {
    bool replaced = false;
    std::size_t at = text.find('\\');
    while (at != std::string::npos) {
        const auto unit = unicode_escape(text, at);
        std::size_t next = at + 2;  // any other escape: the backslash and the escaped byte
        if (unit) {
            next = at + 6;
            if (is_high_surrogate(*unit)) {
                const auto low = unicode_escape(text, at + 6);
                // A high surrogate directly followed by a low-surrogate escape is a valid pair,
                // and both escapes, 12 bytes in all, are skipped.
                if (low && is_low_surrogate(*low)) {
                    next = at + 12;
                } else {
                    // The replacement escape is also 6 bytes, so at + 6 is still the next position
                    // to scan.
                    text.replace(at, 6, "\\uFFFD");
                    replaced = true;
                }
            } else if (is_low_surrogate(*unit)) {
                text.replace(at, 6, "\\uFFFD");
                replaced = true;
            }
        }
        // Every backslash is examined, inside strings or not. Skipping the escaped byte means that
        // an escaped backslash followed by uD800 is not read as an escape.
        at = next < text.size() ? text.find('\\', next) : std::string::npos;
    }
    return replaced;
}

bool replace_out_of_range_numbers(std::string& text) {
    bool replaced = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // Skip the string, escapes included.
            ++i;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            // Steps past the closing quote; an unterminated string runs to the end of the text.
            ++i;
            continue;
        }
        // Outside strings, a number can only start at '-' or a digit; a '+', '.' or 'e' elsewhere
        // is skipped one byte at a time.
        if (c != '-' && !is_digit(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && is_number_byte(text[i])) ++i;
        const std::string_view number = std::string_view(text).substr(start, i - start);
        // A run that is not exactly one JSON number is left alone, and since i is already past it,
        // none of it is scanned again.
        if (!is_json_number(number)) continue;
        double value = 0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
        // Only a value that a double cannot hold is replaced: "1e400" becomes "0" followed by four
        // spaces, keeping the text's length.
        if (parsed.ec != std::errc::result_out_of_range) continue;
        text.replace(start, number.size(), "0" + std::string(number.size() - 1, ' '));
        replaced = true;
    }
    return replaced;
}

}  // namespace trovik::preprocess
