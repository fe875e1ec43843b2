/*
 * Byte-level helpers that turn a request position into text: picking a numbered line, backing an
 * offset off UTF-8 continuation bytes, widening it to an identifier run, and finding a name only
 * at word boundaries.
 */
#include "lsp/line_cursor.h"

#include "preprocess/text.h"

namespace trovik::lsp {

std::optional<std::string_view> text_line(std::string_view text, std::uint32_t number) {
    preprocess::LineReader lines(text);
    std::string_view line;
    // Reads lines from the start on each call, so the cost grows with the line number.
    for (std::uint32_t i = 0; lines.next(line); ++i) {
        if (i == number) return line;
    }
    return std::nullopt;
}

std::size_t snap_to_char_start(std::string_view line, std::size_t offset) {
    const auto is_continuation = [&](std::size_t at) {
        // UTF-8 continuation bytes have the bit pattern 10xxxxxx.
        return (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
    };
    if (offset >= line.size() || !is_continuation(offset)) return offset;
    // A character has at most three continuation bytes.
    for (std::size_t back = 1; back <= 3 && back <= offset; ++back) {
        if (!is_continuation(offset - back)) return offset - back;
    }
    return offset;
}

ByteRange identifier_run_around(std::string_view line, std::size_t at) {
    ByteRange run{at, at};
    while (run.begin > 0 && preprocess::is_identifier_byte(line[run.begin - 1])) --run.begin;
    while (run.end < line.size() && preprocess::is_identifier_byte(line[run.end])) ++run.end;
    return run;
}

std::optional<std::size_t> find_whole_word(std::string_view line, std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Restarting at at + 1 lets a rejected match be skipped: "ab" in "xab ab" fails at 1 (after
    // 'x') and is found at 4.
    for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool starts_word = at == 0 || !preprocess::is_identifier_byte(line[at - 1]);
        const bool ends_word = end == line.size() || !preprocess::is_identifier_byte(line[end]);
        if (starts_word && ends_word) return at;
    }
    return std::nullopt;
}

}  // namespace trovik::lsp
