#pragma once
// Where each line of a preprocessed text came from, kept as runs: output
// lines that continue consecutive lines of one file form one run. A
// document that no directive changed is a single run however long it is,
// instead of one entry per line.

#include <cstdint>
#include <span>
#include <vector>

#include "preprocess/preprocess.h"

namespace trovik::lsp {

// Output lines [first, first + count) come from lines origin.line,
// origin.line + 1, ... of file origin.file. A line without an origin
// (origin.line 0) is a run of its own.
struct LineOriginRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    preprocess::LineOrigin origin;
};

// A read-only view of the runs of one text.
class LineOriginView {
public:
    LineOriginView() = default;
    explicit LineOriginView(std::span<const LineOriginRun> runs);

    // The number of output lines.
    std::size_t size() const { return runs_.empty() ? 0 : runs_.back().first + runs_.back().count; }
    // The origin of output line `index` (0-based); index < size().
    preprocess::LineOrigin operator[](std::size_t index) const;
    std::span<const LineOriginRun> runs() const { return runs_; }

private:
    std::span<const LineOriginRun> runs_;
};

class LineOrigins {
public:
    LineOrigins() = default;
    // From one origin per output line, in order.
    explicit LineOrigins(std::span<const preprocess::LineOrigin> origins);

    LineOriginView view() const { return LineOriginView(runs_); }

private:
    std::vector<LineOriginRun> runs_;
};

}  // namespace trovik::lsp
