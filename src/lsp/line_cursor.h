#pragma once
// The line a request's position names and the word around its cursor. All
// offsets are byte offsets into the UTF-8 text of the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trovik::lsp {

// Line number `number` (counted from 0) of `text`, split as
// preprocess::LineReader splits it; nothing when the text has fewer lines.
std::optional<std::string_view> text_line(std::string_view text, std::uint32_t number);

// `offset` moved back to the first byte of the UTF-8 character that it
// falls inside; an offset on a character boundary, at or past the end of
// the line, or inside a malformed sequence stays as it is.
std::size_t snap_to_char_start(std::string_view line, std::size_t offset);

// A run of bytes [begin, end) of a line.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
};

// The identifier bytes around `at`: moving left while the byte before is an
// identifier byte, and right while the byte at the position is one.
ByteRange identifier_run_around(std::string_view line, std::size_t at);

// The column of the first whole-word occurrence of `name` in `line`: neither
// the byte before nor the byte after it is an identifier byte.
std::optional<std::size_t> find_whole_word(std::string_view line, std::string_view name);

}  // namespace trovik::lsp
