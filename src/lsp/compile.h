#pragma once
// The compile pipeline of one document: preprocess it, parse and validate the
// flat text with the WGSL front end, map the line of an error back to the
// source line that produced it, and turn the result into LSP diagnostics.
// Nothing is cached between runs: every run starts from scratch.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol/diagnostic.h"
#include "lsp/source_map.h"
#include "lsp/workspace.h"
#include "preprocess/preprocess.h"
#include "wgsl/module.h"
#include "wgsl/module_info.h"
#include "wgsl/parse_error.h"

namespace trovik::lsp {


enum class CompileSeverity : std::uint8_t { Error = 0 };

struct CompileDiagnostic {
    std::string message;
    std::optional<std::string> file;    // source file the line was mapped to
    std::optional<std::uint32_t> line;  // 1-based; mapped when `file` is set
    std::optional<std::uint32_t> column;  // 1-based byte column in the preprocessed line
    // For an error in an included file: the 1-based line of the document's
    // #include that leads to it. The diagnostic covers that line, and the
    // message begins with the file's path and line.
    std::optional<std::uint32_t> include_line;
    // Macro expansion changed the preprocessed line, so `column` does not
    // belong to the source line: the diagnostic covers the whole line.
    bool line_expanded = false;
    CompileSeverity severity = CompileSeverity::Error;
};

struct CompileResult {
    std::vector<CompileDiagnostic> diagnostics;  // empty, or exactly one
    std::optional<wgsl::Module> module;          // present when the text parsed
    std::optional<wgsl::ModuleInfo> info;        // present when it also validated
};

// Preprocesses `text` as the document `uri`, with copies of the workspace's
// packages and defines and the editor texts of the other open documents
// standing in for their files. A file:// document whose file exists is
// processed as that file, under its canonical path, so that an include of
// it is recognised as the same file (a self-include is circular); one whose
// file does not exist is processed under the URI's path; any other URI
// under "untitled.wgsl".
std::expected<preprocess::PreprocessOutput, preprocess::PreprocessError> preprocess_document(
    const Workspace& workspace, std::string_view uri, std::string_view text);

// The canonical path of the file that a file:// URI names, when it exists
// and is not a folder.
std::optional<std::filesystem::path> existing_document_file(std::string_view uri);

// One run of the whole pipeline for a document: the analysis that
// update_document keeps and the diagnostics of the same run.
struct DocumentCompilation {
    DocumentAnalysis analysis;
    std::vector<Diagnostic> diagnostics;
};

// Preprocesses, parses and validates `text` as the document `uri`.
// `previous` is the document's last analysis, if any: a failed run keeps
// watching the files it watched.
DocumentCompilation compile_document(const Workspace& workspace, std::string_view uri, const DocumentText& text,
                                     const DocumentAnalysis* previous = nullptr);

// Parses and validates the first `length` bytes of `text`; never fails. An
// error yields one diagnostic whose line is mapped through `map`. The module
// shares the text.
CompileResult compile_wgsl(std::shared_ptr<const std::string> text, std::size_t length, const SourceMap& map);

struct ReportLocation {
    std::optional<std::uint32_t> line;
    std::optional<std::uint32_t> column;
};

// Line and column of the first "┌─ wgsl:LINE[:COLUMN]" line of a rendered
// parse error report whose line number reads.
ReportLocation parse_error_location(std::string_view report);

// Line and byte column (both 1-based) in `text` of the first span that is
// not 0..0; both absent when there is none.
ReportLocation span_location(std::string_view text, std::span<const wgsl::Label> spans);

struct MappedLine {
    std::uint32_t line = 0;
    std::optional<std::string> file;  // absent when the line was not mapped
    // For a line that came through one of the document's #include lines:
    // that line (1-based) and the file's path relative to the document.
    std::optional<std::uint32_t> include_line;
    std::optional<std::string> included_file;
    bool line_expanded = false;       // macro expansion changed the line
};

// Maps a 1-based line of the preprocessed text to its source file and line;
// a line the map does not cover stays as it is, without a file.
MappedLine map_source_line(std::uint32_t line, const SourceMap& map);

// `file` as the messages of the document `document` name it: relative to
// the document's folder when it can be written so, else in full.
std::string document_relative_path(const std::filesystem::path& file, const std::filesystem::path& document);

// The whole #include line for an error in an included file; otherwise a
// one-character range at the column of a mapped line, the whole line
// (characters 0 to 1000) when unmapped or when expansion changed the line,
// and (0,0)-(0,0) without a line.
Diagnostic to_lsp_diagnostic(const CompileDiagnostic& diagnostic);

// The diagnostic of a failed preprocessor run, on the whole reported line;
// a directive error in an included file goes on the document's #include
// line that leads to it, its message prefixed with the file and line.
Diagnostic preprocess_error_diagnostic(const preprocess::PreprocessError& error);

// Runs the whole pipeline for an open document: empty when the document is
// not open or compiles clean, otherwise the one diagnostic of its first
// failure.
std::vector<Diagnostic> document_diagnostics(const Workspace& workspace, std::string_view uri);

}  // namespace trovik::lsp
