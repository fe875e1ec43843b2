#pragma once
// Text helpers shared by the preprocessor and the language server: splitting
// a text into lines, the bytes that make up identifiers, and trimming of
// Unicode white space.

#include <cstddef>
#include <string_view>
#include <vector>

namespace trovik::preprocess {

// Walks the lines of a text. Lines end at "\n"; one "\r" right before the
// "\n" is dropped; a final "\n" yields no empty line after it; a "\r" at the
// very end of a text without a following "\n" stays in the last line. The
// empty text has no lines. The views point into the walked text.
class LineReader {
public:
    explicit LineReader(std::string_view text) noexcept : rest_(text) {}

    // Stores the next line in `line` and gives true, or gives false after
    // the last line.
    bool next(std::string_view& line) noexcept {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            rest_ = {};
            return true;
        }
        std::size_t len = end;
        if (len > 0 && rest_[len - 1] == '\r') --len;
        line = rest_.substr(0, len);
        rest_.remove_prefix(end + 1);
        return true;
    }

private:
    std::string_view rest_;
};

// All lines of `text` as views into it (see LineReader).
std::vector<std::string_view> split_lines(std::string_view text);

// ASCII letters, ASCII digits and "_". No byte of a non-ASCII character is
// an identifier byte.
constexpr bool is_identifier_byte(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
constexpr bool is_identifier_byte(char c) noexcept {
    return is_identifier_byte(static_cast<unsigned char>(c));
}

// True for the code points of Unicode's White_Space property.
bool is_unicode_space(char32_t c) noexcept;

// `text` without the Unicode white space at its start, at its end, or both.
// Bytes that are not well-formed UTF-8 count as non-space.
std::string_view trim_start(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;
std::string_view trim(std::string_view text) noexcept;

}  // namespace trovik::preprocess
