/*
 * Answers the SourceMap queries with binary searches over its sorted spans, and converts between
 * byte offsets of the preprocessed text and places in the source. OutputLines records each line's
 * start once, so finding an offset's line is one upper_bound. source_place goes from an output
 * offset to where its line was written. output_offset goes the other way by scanning the line
 * origin runs for the one usable copy of a document line. Both conversions expect the OutputLines
 * built from the same preprocessed text the SourceMap describes.
 */
#include "lsp/source_map.h"

#include <algorithm>

namespace trovik::lsp {

// Needs root_includes sorted by `first`.
std::optional<std::uint32_t> SourceMap::root_include_line(std::uint32_t index) const {
    // The last include that starts at or before the line.
    const auto after = std::ranges::upper_bound(root_includes, index, {}, &preprocess::RootInclude::first);
    if (after == root_includes.begin()) return std::nullopt;
    const preprocess::RootInclude& include = *std::prev(after);
    // An include covers output lines [first, end): with first 10 and end 15, index 14 maps to its
    // line and index 15 does not.
    if (index >= include.end) return std::nullopt;
    return include.line;
}

// binary_search relies on expanded_lines being ascending.
bool SourceMap::expanded(std::uint32_t index) const { return std::ranges::binary_search(expanded_lines, index); }

OutputLines::OutputLines(std::string_view text) {
    // Each "\n" at offset `at` starts a line at at+1, so "a\nb\n" gives starts 0, 2, 4, including
    // an empty last line.
    starts_.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        starts_.push_back(static_cast<std::uint32_t>(at + 1));
    }
}

std::uint32_t OutputLines::line_of(std::uint32_t offset) const {
    const auto after = std::ranges::upper_bound(starts_, offset);
    return static_cast<std::uint32_t>(after - starts_.begin()) - 1;
}

std::optional<SourcePlace> source_place(const SourceMap& map, const OutputLines& lines, std::uint32_t offset) {
    const std::uint32_t index = lines.line_of(offset);
    if (index >= map.line_origins.size()) return std::nullopt;
    const preprocess::LineOrigin origin = map.line_origins[index];
    // An origin line of 0 marks an output line with no source; origin lines are otherwise 1-based,
    // hence the minus one below.
    if (origin.line == 0) return std::nullopt;
    SourcePlace place{.file = origin.file, .line = origin.line - 1, .column = std::nullopt, .in_document = false};
    if (!map.expanded(index)) place.column = offset - lines.start_of(index);
    place.in_document = origin.file == 0 && !map.root_include_line(index);
    return place;
}

std::optional<std::uint32_t> output_offset(const SourceMap& map, const OutputLines& lines, std::uint32_t line,
                                           std::uint32_t character) {
    std::optional<std::uint32_t> found;
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(map.line_origins.size(), lines.count()));
    // The document line is 0-based, and origin lines are 1-based.
    const std::uint32_t wanted = line + 1;
    for (const LineOriginRun& run : map.line_origins.runs()) {
        if (run.origin.file != 0 || run.origin.line == 0) continue;
        if (wanted < run.origin.line || wanted - run.origin.line >= run.count) continue;
        // A run maps `count` consecutive output lines from `first` onto consecutive origin lines
        // from origin.line.
        const std::uint32_t index = run.first + (wanted - run.origin.line);
        if (index >= count || map.root_include_line(index)) continue;
        // A second copy of the line, or an expanded one, leaves the position ambiguous, so nothing
        // is returned.
        if (found || map.expanded(index)) return std::nullopt;
        found = index;
    }
    if (!found) return std::nullopt;
    return lines.start_of(*found) + character;
}

}  // namespace trovik::lsp
