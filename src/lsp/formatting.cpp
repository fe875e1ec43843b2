#include "lsp/formatting.h"

#include "preprocess/text.h"
#include "wgsl/front_end.h"

namespace trovik::lsp {
namespace {

// True when some line, trimmed of Unicode white space as the preprocessor
// trims it, begins with '#'.
bool has_directive_line(std::string_view text) {
    preprocess::LineReader lines(text);
    std::string_view line;
    while (lines.next(line)) {
        if (preprocess::trim_start(line).starts_with('#')) return true;
    }
    return false;
}

// (number of lines, byte length of the last one without its line break);
// a final line break adds no line.
Position end_of_lines(std::string_view text) {
    std::uint32_t lines = 0;
    std::size_t last_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        ++lines;
        last_start = pos;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    if (lines == 0) return {0, 0};
    std::string_view last = text.substr(last_start);
    if (!last.empty() && last.back() == '\n') last.remove_suffix(1);
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    return {lines, static_cast<std::uint32_t>(last.size())};
}

}  // namespace

std::vector<TextEdit> format_document(const Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return {};
    const auto analysis = workspace.analyses.find(uri);
    if (analysis == workspace.analyses.end()) return {};
    if (!analysis->second.module || !analysis->second.info) return {};
    // The module is printed from the preprocessed text; an edit made from it
    // would replace the editor's text with something else (an expanded
    // define, a dropped line) unless the two are the same.
    if (!analysis->second.preprocessed_as_written) return {};
    auto written = wgsl::write_wgsl(*analysis->second.module, *analysis->second.info, wgsl::WriterFlags{});
    if (!written) return {};
    if (has_directive_line(document->second)) return {};
    return {TextEdit{Range{Position{0, 0}, end_of_lines(document->second)}, std::move(*written)}};
}

}  // namespace trovik::lsp
