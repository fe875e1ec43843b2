#include "lsp/compile.h"

#include <algorithm>
#include <fmt/format.h>
#include <type_traits>
#include <variant>

#include "lsp/path_text.h"
#include "preprocess/text.h"
#include "preprocess/paths.h"
#include "wgsl/front_end.h"

namespace trovik::lsp {
namespace {

constexpr std::string_view kUntitledName = "untitled.wgsl";
constexpr std::uint32_t kWholeLineEnd = 1000;  // end character of a whole-line range
constexpr std::string_view kDiagnosticSource = "trovik";

std::uint32_t minus_one(std::uint32_t value) { return value == 0 ? 0 : value - 1; }

Diagnostic make_diagnostic(std::uint32_t line, std::uint32_t start, std::uint32_t end,
                                     std::string message) {
    Diagnostic diagnostic;
    diagnostic.range = {.start = {.line = line, .character = start}, .end = {.line = line, .character = end}};
    diagnostic.severity = DiagnosticSeverity::error;
    diagnostic.source = std::string(kDiagnosticSource);
    diagnostic.message = std::move(message);
    return diagnostic;
}

constexpr std::string_view kReportLead = "error: ";

// "file:line: message" for an error that lies in an included file.
std::string included_message(std::string_view file, std::uint32_t line, std::string_view message) {
    return fmt::format("{}:{}: {}", file, line, message);
}

// Fills in a diagnostic's line (and file) from a 1-based preprocessed line;
// an error in an included file names that file and line first.
void set_mapped_line(CompileDiagnostic& diagnostic, std::uint32_t line, const SourceMap& map) {
    MappedLine mapped = map_source_line(line, map);
    diagnostic.line = mapped.line;
    diagnostic.file = std::move(mapped.file);
    diagnostic.line_expanded = mapped.line_expanded;
    diagnostic.include_line = mapped.include_line;
    if (mapped.included_file) {
        std::string_view message = diagnostic.message;
        if (message.starts_with(kReportLead)) message.remove_prefix(kReportLead.size());
        diagnostic.message = included_message(*mapped.included_file, mapped.line, message);
    }
}

CompileDiagnostic parse_error_diagnostic(const wgsl::ParseError& error, std::string_view text, const SourceMap& map) {
    const std::string report = error.emit_to_string(text, "wgsl");
    CompileDiagnostic diagnostic;
    diagnostic.message = std::string(preprocess::trim(report));
    const ReportLocation location = parse_error_location(report);
    if (location.line) {
        diagnostic.column = location.column;
        set_mapped_line(diagnostic, *location.line, map);
    }
    return diagnostic;
}

CompileDiagnostic validation_error_diagnostic(const wgsl::ValidationError& error, std::string_view text,
                                              const SourceMap& map) {
    CompileDiagnostic diagnostic;
    diagnostic.message = error.message;
    const ReportLocation location = span_location(text, error.spans);
    if (location.line) {
        diagnostic.column = location.column;
        set_mapped_line(diagnostic, *location.line, map);
    }
    return diagnostic;
}

}  // namespace

std::expected<preprocess::PreprocessOutput, preprocess::PreprocessError> preprocess_document(
    const Workspace& workspace, std::string_view uri, std::string_view text) {
    const preprocess::PreprocessOptions options{.packages = workspace.packages, .defines = workspace.defines};
    const std::optional<std::filesystem::path> path = uri_to_path(uri);
    if (!path) return preprocess::preprocess_text(text, kUntitledName, options);
    if (!preprocess::path_exists(*path)) return preprocess::preprocess_text(text, path_text(*path), options);
    return preprocess::preprocess_file(*path, options);
}

CompileResult compile_wgsl(std::string_view text, const SourceMap& map) {
    CompileResult result;
    auto parsed = wgsl::parse(text, wgsl::ParseOptions{.parse_doc_comments = true});
    if (!parsed) {
        result.diagnostics.push_back(parse_error_diagnostic(parsed.error(), text, map));
        return result;
    }
    auto validated = wgsl::validate(*parsed);
    if (!validated) {
        result.diagnostics.push_back(validation_error_diagnostic(validated.error(), text, map));
    } else {
        result.info = std::move(*validated);
    }
    result.module = std::move(*parsed);
    return result;
}

Diagnostic to_lsp_diagnostic(const CompileDiagnostic& diagnostic) {
    if (!diagnostic.line) return make_diagnostic(0, 0, 0, diagnostic.message);
    if (diagnostic.include_line) {
        return make_diagnostic(minus_one(*diagnostic.include_line), 0, kWholeLineEnd, diagnostic.message);
    }
    const std::uint32_t line = minus_one(*diagnostic.line);
    if (!diagnostic.file || diagnostic.line_expanded) return make_diagnostic(line, 0, kWholeLineEnd, diagnostic.message);
    const std::uint32_t start = diagnostic.column ? minus_one(*diagnostic.column) : 0;
    return make_diagnostic(line, start, start + 1, diagnostic.message);
}

Diagnostic preprocess_error_diagnostic(const preprocess::PreprocessError& error) {
    return std::visit(
        [](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, preprocess::DirectiveError>) {
                if (e.include_chain.empty()) return make_diagnostic(minus_one(e.line), 0, kWholeLineEnd, e.message);
                const preprocess::IncludeSite& root = e.include_chain.front();
                return make_diagnostic(minus_one(root.line), 0, kWholeLineEnd,
                                       included_message(document_relative_path(e.file, root.file), e.line, e.message));
            } else if constexpr (std::is_same_v<E, preprocess::IoError>) {
                return make_diagnostic(0, 0, kWholeLineEnd,
                                       fmt::format("I/O error reading {}: {}", path_text(e.path),
                                                   to_valid_utf8(e.error.message())));
            } else {
                return make_diagnostic(0, 0, kWholeLineEnd, fmt::format("circular include: {}", path_text(e.path)));
            }
        },
        error);
}

std::vector<Diagnostic> document_diagnostics(const Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return {};
    auto output = preprocess_document(workspace, uri, document->second);
    if (!output) return {preprocess_error_diagnostic(output.error())};
    const CompileResult compiled = compile_wgsl(output->text, source_map_of(*output));
    std::vector<Diagnostic> diagnostics;
    diagnostics.reserve(compiled.diagnostics.size());
    for (const CompileDiagnostic& diagnostic : compiled.diagnostics) diagnostics.push_back(to_lsp_diagnostic(diagnostic));
    return diagnostics;
}

}  // namespace trovik::lsp
