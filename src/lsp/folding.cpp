/*
 * Computes folding ranges by scanning the text line by line, with 0-based line numbers. Two stacks
 * of opening line numbers are kept, one for conditional directives and one for braces. Each closer
 * pops its latest opener and records a range only when the block spans more than one line.
 */
#include "lsp/folding.h"

#include <cstdint>

#include "lsp/line_cursor.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {

// Directives that open a conditional block. "#if" needs a blank after it,
// so "#if(" and a bare "#if" open nothing.
bool opens_conditional(std::string_view trimmed) {
    return trimmed.starts_with("#ifdef") || trimmed.starts_with("#ifndef") || trimmed.starts_with("#if ");
}

FoldingRange make_range(std::uint32_t start, std::uint32_t end, bool region) {
    FoldingRange range;
    range.start_line = start;
    range.end_line = end;
    // Only conditional blocks get the kind "region"; brace blocks carry no kind.
    if (region) range.kind = std::string(folding_range_kind::kRegion);
    return range;
}

}  // namespace

std::vector<FoldingRange> folding_ranges(std::string_view text) {
    std::vector<FoldingRange> ranges;
    std::vector<std::uint32_t> conditionals;
    std::vector<std::uint32_t> braces;

    preprocess::LineReader lines(text);
    std::uint32_t number = 0;
    std::string_view line;
    for (; lines.next(line); ++number) {
        const std::string_view trimmed = preprocess::trim(line);
        if (opens_conditional(trimmed)) {
            conditionals.push_back(number);
        } else if (trimmed.starts_with("#endif") && !conditionals.empty()) {
            const std::uint32_t start = conditionals.back();
            conditionals.pop_back();
            if (start < number) ranges.push_back(make_range(start, number, true));
        }

        // Braces are counted on every line, directive and comment lines included; a '}' with no
        // open '{' is ignored, and "{ }" on one line pops its own line and gives no range.
        for (const char c : line) {
            if (c == '{') {
                braces.push_back(number);
            } else if (c == '}' && !braces.empty()) {
                const std::uint32_t start = braces.back();
                braces.pop_back();
                if (start < number) ranges.push_back(make_range(start, number, false));
            }
        }
    }
    return ranges;
}

}  // namespace trovik::lsp
