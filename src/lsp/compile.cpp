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

std::optional<std::filesystem::path> existing_document_file(std::string_view uri) {
    const std::optional<std::filesystem::path> path = uri_to_path(uri);
    if (!path || !preprocess::path_exists(*path)) return std::nullopt;
    std::error_code error;
    if (std::filesystem::is_directory(*path, error)) return std::nullopt;
    auto canonical = preprocess::canonical_path(*path);
    if (!canonical) return std::nullopt;
    return std::move(*canonical);
}

std::expected<preprocess::PreprocessOutput, preprocess::PreprocessError> preprocess_document(
    const Workspace& workspace, std::string_view uri, std::string_view text) {
    preprocess::PreprocessOptions options{
        .packages = workspace.packages, .defines = workspace.defines, .open_texts = {}};
    for (const auto& [open_uri, file] : workspace.document_files) {
        if (open_uri == uri) continue;
        if (const auto open = workspace.documents.find(open_uri); open != workspace.documents.end()) {
            options.open_texts.insert_or_assign(file.native(), std::string_view(open->second));
        }
    }
    const std::optional<std::filesystem::path> path = uri_to_path(uri);
    if (!path) return preprocess::preprocess_text(text, kUntitledName, options);
    if (!preprocess::path_exists(*path)) return preprocess::preprocess_text(text, path_text(*path), options);
    // The document's own text stands in for its file, so the run treats it
    // as that file: registered under its canonical path and on the include
    // stack. A folder keeps failing as it reads.
    if (const std::optional<std::filesystem::path> file = existing_document_file(uri)) {
        options.open_texts.insert_or_assign(file->native(), text);
    }
    return preprocess::preprocess_file(*path, options);
}

CompileResult compile_wgsl(std::shared_ptr<const std::string> shared_text, std::size_t length, const SourceMap& map) {
    CompileResult result;
    // Shared, not moved: the diagnostics below quote the text when the
    // parse fails and no module holds it.
    const std::string_view text = std::string_view(*shared_text).substr(0, length);
    auto parsed = wgsl::parse(shared_text, text.size(), wgsl::ParseOptions{.parse_doc_comments = true});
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

namespace {

// True when `output` is `text`, or `text` without its final "\n".
bool is_prefix_or_all_but_break(std::string_view output, std::string_view text) {
    if (text.size() != output.size() && !(text.size() == output.size() + 1 && text.back() == '\n')) return false;
    return text.compare(0, output.size(), output) == 0;
}

// True when `output` is `text` line for line (the output joins its lines
// with "\n"; `text` may end its lines with "\r\n" and end with a break).
bool same_lines(std::string_view output, std::string_view text) {
    preprocess::LineReader lines(text);
    std::string_view line;
    std::size_t at = 0;
    bool first = true;
    while (lines.next(line)) {
        if (!first) {
            if (at >= output.size() || output[at] != '\n') return false;
            ++at;
        }
        first = false;
        if (output.compare(at, line.size(), line) != 0) return false;
        at += line.size();
    }
    return at == output.size();
}

// The path that a failed run names: the file it stopped in or could not
// read.
const std::filesystem::path& error_path(const preprocess::PreprocessError& error) {
    return std::visit(
        [](const auto& e) -> const std::filesystem::path& {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, preprocess::DirectiveError>) {
                return e.file;
            } else {
                return e.path;
            }
        },
        error);
}

}  // namespace

DocumentCompilation compile_document(const Workspace& workspace, std::string_view uri, const DocumentText& text,
                                     const DocumentAnalysis* previous) {
    DocumentCompilation result;
    auto output = preprocess_document(workspace, uri, text);
    if (!output) {
        if (previous) result.analysis.watched_files = previous->watched_files;
        const std::filesystem::path& failed = error_path(output.error());
        const bool known = std::any_of(result.analysis.watched_files.begin(), result.analysis.watched_files.end(),
                                       [&](const auto& watched) { return preprocess::same_path(watched, failed); });
        if (!known) result.analysis.watched_files.push_back(failed);
        result.diagnostics.push_back(preprocess_error_diagnostic(output.error()));
        return result;
    }
    result.analysis.preprocessed_as_written = same_lines(output->text, text);
    // The module keeps the preprocessed text. When that is the document's
    // own text (all of it, or all but its final line break), the module
    // shares the document's string instead of keeping a second copy.
    const std::size_t length = output->text.size();
    std::shared_ptr<const std::string> preprocessed;
    if (is_prefix_or_all_but_break(output->text, text.str())) {
        preprocessed = text.shared();
        std::string().swap(output->text);  // frees it (assigning an empty string keeps the room)
    } else {
        preprocessed = std::make_shared<const std::string>(std::move(output->text));
    }
    // The origins are kept as runs from here on; the list of one per line
    // is let go before the text is parsed.
    LineOrigins origins(output->line_origins);
    std::vector<preprocess::LineOrigin>().swap(output->line_origins);
    const SourceMap map{.files = output->files,
                        .line_origins = origins.view(),
                        .root_includes = output->root_includes,
                        .expanded_lines = output->expanded_lines};
    CompileResult compiled = compile_wgsl(std::move(preprocessed), length, map);
    result.diagnostics.reserve(compiled.diagnostics.size());
    for (const CompileDiagnostic& diagnostic : compiled.diagnostics) {
        result.diagnostics.push_back(to_lsp_diagnostic(diagnostic));
    }
    result.analysis.watched_files = output->files;
    result.analysis.files = std::move(output->files);
    result.analysis.line_origins = std::move(origins);
    result.analysis.root_includes = std::move(output->root_includes);
    result.analysis.expanded_lines = std::move(output->expanded_lines);
    result.analysis.module = std::move(compiled.module);
    result.analysis.info = std::move(compiled.info);
    return result;
}

std::vector<Diagnostic> document_diagnostics(const Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return {};
    return compile_document(workspace, uri, document->second).diagnostics;
}

}  // namespace trovik::lsp
