#pragma once
// The preprocessor's entry points: one run turns a WGSL source with
// directives (#include, #define, #undef, #if/#ifdef/#ifndef/#elif/#else/
// #endif, #pragma once) into flat WGSL text with one origin per output line.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "preprocess/file_io.h"
#include "preprocess/options.h"

namespace trovik::preprocess {

// Where one output line came from: an index into PreprocessOutput::files and
// the 1-based line in that file.
struct LineOrigin {
    std::uint32_t file = 0;
    std::uint32_t line = 0;

    friend bool operator==(const LineOrigin&, const LineOrigin&) = default;
};

// The output lines that one #include line of the root source produced,
// directly or through further includes: output lines [first, end), counted
// from 0.
struct RootInclude {
    std::uint32_t line = 0;   // 1-based line of the #include in the root source
    std::uint32_t first = 0;
    std::uint32_t end = 0;

    friend bool operator==(const RootInclude&, const RootInclude&) = default;
};

// The result of a successful run.
struct PreprocessOutput {
    // The emitted lines joined with "\n", no "\n" after the last one.
    std::string text;
    // Every file that took part; a file's position is its file index.
    // Entry 0 is the root source.
    std::vector<std::filesystem::path> files;
    // Exactly one entry per line of `text`, in the same order.
    std::vector<LineOrigin> line_origins;
    // The define map as it stood when the run ended.
    DefineMap defines;
    // Every #include of the root source that entered a file (one skipped
    // after "#pragma once" enters none), in order; the ranges do not overlap
    // and may be empty. An output line outside all of them
    // was written in the root source itself.
    std::vector<RootInclude> root_includes;
    // The output lines (counted from 0, ascending) whose text macro expansion
    // changed, so that they differ from their source line.
    std::vector<std::uint32_t> expanded_lines;
};

// A path could not be canonicalised or a file could not be read (a missing
// file, a folder, a file the reader refuses, contents that are not valid
// UTF-8). `error` is the platform's error, kept whole so that its text can
// be shown.
struct IoError {
    std::filesystem::path path;
    FileError error;

    friend bool operator==(const IoError&, const IoError&) = default;
};

// `path` was to be included while it was still being processed.
struct CircularIncludeError {
    std::filesystem::path path;

    friend bool operator==(const CircularIncludeError&, const CircularIncludeError&) = default;
};

// An #include line: the file it stands in and its 1-based line.
struct IncludeSite {
    std::filesystem::path file;
    std::uint32_t line = 0;

    friend bool operator==(const IncludeSite&, const IncludeSite&) = default;
};

// A directive failed: `file` is the path under which its text was processed,
// `line` the 1-based line the message refers to. The message is shown to
// the user unchanged. `include_chain` lists the #include lines that led to
// `file`, the root source's first; it is empty for an error in the root.
struct DirectiveError {
    std::filesystem::path file;
    std::string message;
    std::uint32_t line = 0;
    std::vector<IncludeSite> include_chain;

    friend bool operator==(const DirectiveError&, const DirectiveError&) = default;
};

// The failure of a run: exactly one of the three kinds. A run stops at its
// first error and returns only that error.
using PreprocessError = std::variant<IoError, CircularIncludeError, DirectiveError>;

using PreprocessResult = std::expected<PreprocessOutput, PreprocessError>;

// Preprocesses the file at `path`. The root is canonicalised first; when that
// fails the error carries `path` exactly as given. The root and every
// included file are read from the options' open texts when their canonical
// path is there, otherwise from disk.
PreprocessResult preprocess_file(const std::filesystem::path& path, const PreprocessOptions& options);

// Preprocesses `text` held in memory under `file_name`. The name is not
// canonicalised and need not exist; quoted includes resolve against its
// directory.
PreprocessResult preprocess_text(std::string_view text, std::string_view file_name,
                                 const PreprocessOptions& options);

}  // namespace trovik::preprocess
