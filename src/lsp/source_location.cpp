// Locating compile errors: reading the location line of a rendered parse
// error report, placing a validation error by its span, and mapping a preprocessed line back to its source line.

#include <algorithm>
#include <charconv>

#include "lsp/compile.h"
#include "lsp/path_text.h"
#include "preprocess/paths.h"
#include "preprocess/text.h"

namespace trovik::lsp {
namespace {

constexpr std::string_view kLocationPrefix = "\u250C\u2500 wgsl:";

// An unsigned 32-bit decimal: an optional "+" then one or more digits and
// nothing else.
std::optional<std::uint32_t> read_u32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ReportLocation parse_error_location(std::string_view report) {
    preprocess::LineReader lines(report);
    std::string_view raw;
    while (lines.next(raw)) {
        const std::string_view line = preprocess::trim(raw);
        if (!line.starts_with(kLocationPrefix)) continue;
        const std::string_view rest = line.substr(kLocationPrefix.size());
        const std::size_t colon = rest.find(':');
        const auto number = read_u32(rest.substr(0, colon));
        if (!number) continue;
        ReportLocation location{.line = number, .column = std::nullopt};
        if (colon != std::string_view::npos) {
            std::string_view second = rest.substr(colon + 1);
            second = second.substr(0, second.find(':'));
            location.column = read_u32(second);
        }
        return location;
    }
    return {};
}

ReportLocation span_location(std::string_view text, std::span<const wgsl::Label> spans) {
    const auto usable = std::ranges::find_if(
        spans, [](const wgsl::Label& label) { return label.span.start != 0 || label.span.end != 0; });
    if (usable == spans.end()) return {};
    const std::size_t start = std::min<std::size_t>(usable->span.start, text.size());
    const std::string_view before = text.substr(0, start);
    const auto newlines = static_cast<std::size_t>(std::ranges::count(before, '\n'));
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    return {.line = static_cast<std::uint32_t>(newlines + 1),
            .column = static_cast<std::uint32_t>(start - line_start + 1)};
}

MappedLine map_source_line(std::uint32_t line, const SourceMap& map) {
    MappedLine mapped;
    mapped.line = line;
    if (line < 1 || line - 1 >= map.line_origins.size()) return mapped;
    const preprocess::LineOrigin origin = map.line_origins[line - 1];
    if (origin.file >= map.files.size()) return mapped;
    mapped.line = origin.line;
    mapped.file = path_text(map.files[origin.file]);
    mapped.line_expanded = map.expanded(line - 1);
    mapped.include_line = map.root_include_line(line - 1);
    if (mapped.include_line) mapped.included_file = document_relative_path(map.files[origin.file], map.files[0]);
    return mapped;
}

std::string document_relative_path(const std::filesystem::path& file, const std::filesystem::path& document) {
    if (const auto folder = preprocess::parent_directory(document)) {
        // Included files are canonical; so is the folder of a document read
        // from disk, but not always that of an unsaved one.
        const auto canonical = preprocess::canonical_path(*folder);
        const std::filesystem::path relative = file.lexically_relative(canonical ? *canonical : *folder);
        if (!relative.empty()) {
            // Messages name the file with forward slashes on every platform.
            std::string text = path_text(relative);
            if constexpr (std::filesystem::path::preferred_separator == '\\')
                std::replace(text.begin(), text.end(), '\\', '/');
            return text;
        }
    }
    return path_text(file);
}

}  // namespace trovik::lsp
