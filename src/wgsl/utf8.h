#pragma once
// Decoding of one UTF-8 sequence, with validation.

#include <cstdint>
#include <string_view>

namespace trovik::wgsl {

struct DecodedChar {
    char32_t code_point = 0;
    std::uint32_t length = 0;  // 0: not a valid UTF-8 sequence
};

// Decodes the code point starting at byte `offset` of `text` (which must be
// inside `text`). Overlong forms, surrogates and values above U+10FFFF are
// invalid.
inline DecodedChar decode_utf8(std::string_view text, std::size_t offset) {
    auto byte = [&](std::size_t i) -> std::uint32_t {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    auto cont = [](std::uint32_t b) { return (b & 0xC0u) == 0x80u; };
    std::uint32_t b0 = byte(offset);
    if (b0 < 0x80) return {static_cast<char32_t>(b0), 1};
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        std::uint32_t b1 = byte(offset + 1);
        if (!cont(b1)) return {};
        return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F)), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        std::uint32_t b1 = byte(offset + 1), b2 = byte(offset + 2);
        if (!cont(b1) || !cont(b2)) return {};
        if (b0 == 0xE0 && b1 < 0xA0) return {};  // overlong
        if (b0 == 0xED && b1 > 0x9F) return {};  // surrogate
        return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        std::uint32_t b1 = byte(offset + 1), b2 = byte(offset + 2), b3 = byte(offset + 3);
        if (!cont(b1) || !cont(b2) || !cont(b3)) return {};
        if (b0 == 0xF0 && b1 < 0x90) return {};  // overlong
        if (b0 == 0xF4 && b1 > 0x8F) return {};  // above U+10FFFF
        return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F)),
                4};
    }
    return {};
}

}  // namespace trovik::wgsl
