/*
 * Converts between UTF-8 text and native path strings without throwing: each ill-formed UTF-8
 * sequence or lone UTF-16 surrogate becomes U+FFFD. decode_utf8 reads one code point and is shared
 * by to_valid_utf8 and the wide-path builder, while append_utf8 writes one back. The
 * native_to_utf8 and utf8_to_path overloads are picked by the path's native character type, so on
 * a given platform only one of each pair is called.
 */
#include "lsp/path_text.h"

#include <cstdint>
#include <type_traits>

namespace trovik::lsp {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Callers pass only values up to U+10FFFF. Example: U+00E9 takes two bytes, 0xC0|(0xE9>>6) = 0xC3
// and 0x80|(0xE9&0x3F) = 0xA9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at `text[i]`, advancing `i`; an ill-formed
// sequence gives U+FFFD and advances past its maximal valid prefix.
char32_t decode_utf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The narrowed second-byte ranges reject overlong forms (after E0, F0), surrogates (after ED)
    // and values above U+10FFFF (after F4).
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    ++i;
    for (std::size_t k = 1; k < length; ++k) {
        if (i >= text.size()) return kReplacement;
        const unsigned char b = byte(i);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        // The offending byte is not consumed, so the next call decodes it as a lead byte.
        if (b < min || b > max) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = decode_utf8(text, i);
        // A genuine U+FFFD in the input decodes to the same value and is copied through unchanged;
        // an ill-formed sequence is replaced by one U+FFFD whatever its length, e.g. E2 82
        // followed by "A" gives U+FFFD then "A".
        if (cp == kReplacement && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            append_utf8(out, kReplacement);
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

namespace {

// The native text of a path as UTF-8: bytes on POSIX, UTF-16 on Windows.
[[maybe_unused]] std::string native_to_utf8(const std::string& native) { return to_valid_utf8(native); }

[[maybe_unused]] std::string native_to_utf8(const std::wstring& native) {
    // Pair surrogates, replace lone ones.
    std::string out;
    out.reserve(native.size());
    for (std::size_t i = 0; i < native.size(); ++i) {
        const char32_t unit = static_cast<std::uint16_t>(native[i]);
        // A high surrogate joins with a following low one: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < native.size()) {
            const char32_t next = static_cast<std::uint16_t>(native[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

[[maybe_unused]] std::filesystem::path utf8_to_path(std::string_view text, std::type_identity<char>) {
    return std::filesystem::path(std::string(text));
}

[[maybe_unused]] std::filesystem::path utf8_to_path(std::string_view text, std::type_identity<wchar_t>) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decode_utf8(text, i);
        // Code points above the BMP are split into a surrogate pair; U+FFFD from a bad sequence
        // stays one unit.
        if (cp >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(cp);
        }
    }
    return std::filesystem::path(std::move(wide));
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return native_to_utf8(path.native()); }

// The overload is chosen by `std::type_identity` of the native character type, so wchar_t
// platforms build a UTF-16 string and others keep the bytes.
std::filesystem::path path_from_text(std::string_view text) {
    return utf8_to_path(text, std::type_identity<std::filesystem::path::value_type>{});
}

}  // namespace trovik::lsp
