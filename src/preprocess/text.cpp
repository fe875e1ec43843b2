/*
 * Splits text into line views and strips Unicode white space from either end of a view. Only the
 * one-byte, two-byte and three-byte UTF-8 forms that spaces can take are decoded, and any other
 * byte, well-formed or not, ends the trimming at that point.
 */
#include "preprocess/text.h"

namespace trovik::preprocess {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line)) lines.push_back(line);
    return lines;
}

bool is_unicode_space(char32_t c) noexcept {
    // Among the code points up to U+0020, only the space itself and the controls from tab through
    // carriage return count.
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Nothing from U+0021 to U+0084 is a space, so most ASCII bytes never reach the switch.
    if (c < 0x85) return false;
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

constexpr bool is_continuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Length of the well-formed sequence of 2 or 3 bytes at the start of `s`
// (every non-ASCII space is below U+10000), or 0.
std::size_t decode_space_at(std::string_view s) noexcept {
    // `s` must be non-empty; both trim functions call this only on a non-empty view.
    const auto b0 = static_cast<unsigned char>(s[0]);
    char32_t c = 0;
    std::size_t len = 0;
    // The lead bytes C0 and C1 are left out because they could only begin overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF && s.size() >= 2 && is_continuation(static_cast<unsigned char>(s[1]))) {
        c = (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[1]) & 0x3F);
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0 && s.size() >= 3 && is_continuation(static_cast<unsigned char>(s[1])) &&
               is_continuation(static_cast<unsigned char>(s[2]))) {
        c = (char32_t(b0 & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(s[1]) & 0x3F) << 6) |
            (static_cast<unsigned char>(s[2]) & 0x3F);
        // For example, E0 80 A0 decodes to 0x20, which is below 0x800, so it is rejected rather
        // than taken as a space.
        if (c < 0x800) return 0;  // overlong form
        len = 3;
    } else {
        return 0;
    }
    return is_unicode_space(c) ? len : 0;
}

}  // namespace

std::string_view trim_start(std::string_view text) noexcept {
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text.front());
        std::size_t len = 0;
        if (b < 0x80) {
            len = is_unicode_space(b) ? 1 : 0;
        } else {
            len = decode_space_at(text);
        }
        if (len == 0) break;
        text.remove_prefix(len);
    }
    return text;
}

std::string_view trim_end(std::string_view text) noexcept {
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text.back());
        if (b < 0x80) {
            if (!is_unicode_space(b)) break;
            text.remove_suffix(1);
            continue;
        }
        // Step back over continuation bytes to the sequence's first byte.
        std::size_t start = text.size() - 1;
        // Moves back at most two bytes, so the tail holds at most three, the longest form a space
        // takes here; for a text ending E3 80 80, `start` stops on E3.
        while (start > 0 && text.size() - start < 3 && is_continuation(static_cast<unsigned char>(text[start]))) {
            --start;
        }
        const std::string_view tail = text.substr(start);
        const std::size_t len = decode_space_at(tail);
        // A tail such as C2 A0 80 decodes a two-byte space but leaves a stray byte after it, so
        // trimming stops there.
        if (len == 0 || len != tail.size()) break;
        text.remove_suffix(len);
    }
    return text;
}

std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

}  // namespace trovik::preprocess
