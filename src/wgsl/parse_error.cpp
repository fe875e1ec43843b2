#include "wgsl/parse_error.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "wgsl/line_column.h"
#include "wgsl/utf8.h"

namespace trovik::wgsl {
namespace {

struct LineText {
    std::size_t start = 0;
    std::string_view text;  // without the line break
};

// The line that holds `offset`, counted as line_column counts lines; a "\r"
// right before the line's '\n' is not shown.
LineText line_at(std::string_view source, std::size_t offset) {
    offset = std::min(offset, source.size());
    const std::size_t last_break = source.substr(0, offset).rfind('\n');
    const std::size_t start = last_break == std::string_view::npos ? 0 : last_break + 1;
    std::size_t end = std::min(source.find('\n', offset), source.size());
    if (end > start && end < source.size() && source[end - 1] == '\r') --end;
    return {start, source.substr(start, end - start)};
}

// Number of characters in `text` (code points; a byte that is not valid
// UTF-8 counts as one).
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const DecodedChar d = decode_utf8(text, i);
        i += d.length == 0 ? 1 : d.length;
        ++count;
    }
    return count;
}

// Spaces (and the line's own tabs) that put a marker under byte `column` of
// `line`, counting characters rather than bytes.
std::string indent_for(std::string_view prefix) {
    std::string out;
    for (std::size_t i = 0; i < prefix.size();) {
        const DecodedChar d = decode_utf8(prefix, i);
        out += prefix[i] == '\t' ? '\t' : ' ';
        i += d.length == 0 ? 1 : d.length;
    }
    return out;
}

}  // namespace

std::string ParseError::emit_to_string(std::string_view source, std::string_view file_name) const {
    std::string out = fmt::format("error: {}\n", message);
    // Gutter wide enough for the largest line number shown.
    std::uint32_t max_line = 1;
    for (const Label& label : labels) max_line = std::max(max_line, line_column(source, label.span.start).line);
    const std::string pad(fmt::formatted_size("{}", max_line) + 1, ' ');
    if (!labels.empty()) {

        const LineColumn first = line_column(source, labels.front().span.start);
        out += fmt::format("{}┌─ {}:{}:{}\n", pad, file_name, first.line, first.column);
        out += fmt::format("{}│\n", pad);
        bool primary = true;
        for (const Label& label : labels) {
            const std::size_t start = std::min<std::size_t>(label.span.start, source.size());
            const LineText line = line_at(source, start);
            const LineColumn lc = line_column(source, static_cast<std::uint32_t>(start));
            const std::size_t line_end = line.start + line.text.size();
            const std::size_t end = std::clamp<std::size_t>(label.span.end, start, line_end);
            const std::size_t width = std::max<std::size_t>(1, char_count(source.substr(start, end - start)));
            out += fmt::format("{:>{}} │ {}\n", lc.line, pad.size() - 1, line.text);
            out += fmt::format("{}│ {}{}", pad, indent_for(line.text.substr(0, start - line.start)),
                               std::string(width, primary ? '^' : '-'));
            if (!label.text.empty()) out += fmt::format(" {}", label.text);
            out += '\n';
            primary = false;
        }
    }
    for (const std::string& note : notes) {
        out += fmt::format("{}= note: {}\n", pad, note);
    }
    return out;
}

}  // namespace trovik::wgsl
