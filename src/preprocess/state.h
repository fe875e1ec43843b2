#pragma once
// The working state of one preprocessor run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "preprocess/macros.h"
#include "preprocess/options.h"
#include "preprocess/path_list.h"
#include "preprocess/preprocess.h"

namespace trovik::preprocess {

// Created at the start of a run and dropped at its end; on success its
// files, line origins, output and defines move into the PreprocessOutput.
struct PreprocessState {
    explicit PreprocessState(const PreprocessOptions& run_options)
        : options(run_options), defines(run_options.defines) {}

    // The file registry: a file's position is its file index.
    PathList files;
    // One origin per emitted line.
    std::vector<LineOrigin> line_origins;
    // The emitted lines, joined with "\n" as they are appended, so that the
    // output text needs no second copy at the end.
    std::string output;
    // Borrowed for the run; never changed.
    const PreprocessOptions& options;
    // The files whose processing has begun and not yet ended, outermost
    // first.
    PathList include_stack;
    // Every file that executed "#pragma once".
    PathList once_files;
    MacroTable macros;
    DefineMap defines;
    // The output lines of each #include of the root source.
    std::vector<RootInclude> root_includes;
    // The output lines that macro expansion changed.
    std::vector<std::uint32_t> expanded_lines;
    // Files entered through #include so far (bounded by the options' limits).
    std::size_t inclusions = 0;

    // Appends one emitted line with its origin.
    void emit(LineOrigin origin, std::string_view line) {
        if (!line_origins.empty()) output.push_back('\n');
        output.append(line);
        line_origins.push_back(origin);
    }
};

}  // namespace trovik::preprocess
