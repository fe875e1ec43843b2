#pragma once
// A read-only view of one preprocessor run's line bookkeeping, and the
// questions the compile pipeline and the editor features ask of it: where an
// output line came from, whether it reached the document through an
// #include, whether macro expansion changed it, and which output byte a
// position of the document stands on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lsp/line_origins.h"
#include "preprocess/preprocess.h"

namespace trovik::lsp {

struct SourceMap {
    std::span<const std::filesystem::path> files;             // indexed by file index; 0 is the document
    LineOriginView line_origins;                              // of every preprocessed line
    std::span<const preprocess::RootInclude> root_includes;   // the document's own #include lines
    std::span<const std::uint32_t> expanded_lines;            // ascending, 0-based

    // The 1-based line of the document's #include that output line `index`
    // (0-based) came through; nothing for a line written in the document.
    std::optional<std::uint32_t> root_include_line(std::uint32_t index) const;

    // True when macro expansion changed output line `index` (0-based), so
    // that its columns do not match its source line.
    bool expanded(std::uint32_t index) const;
};

// The start offset of every line of a preprocessed text ("\n" ends a line).
class OutputLines {
public:
    explicit OutputLines(std::string_view text);

    // The 0-based line that holds byte `offset` (an offset past the end
    // gives the last line).
    std::uint32_t line_of(std::uint32_t offset) const;
    std::uint32_t start_of(std::uint32_t line) const { return starts_[line]; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(starts_.size()); }

private:
    std::vector<std::uint32_t> starts_;
};

// Where a byte of the preprocessed text was written.
struct SourcePlace {
    std::uint32_t file = 0;                // file index
    std::uint32_t line = 0;                // 0-based line in that file
    std::optional<std::uint32_t> column;   // byte column; absent when expansion changed the line
    bool in_document = false;              // written in the document itself, not through an #include
};

// The source place of byte `offset` of the preprocessed text; nothing when
// its line has no origin.
std::optional<SourcePlace> source_place(const SourceMap& map, const OutputLines& lines, std::uint32_t offset);

// The preprocessed byte that (line, character) of the document stands on:
// only when that document line was emitted unchanged, from the document
// itself, exactly once.
std::optional<std::uint32_t> output_offset(const SourceMap& map, const OutputLines& lines, std::uint32_t line,
                                           std::uint32_t character);

}  // namespace trovik::lsp
