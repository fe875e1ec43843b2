/*
 * Compresses one origin per output line into runs and answers per-line origin queries by binary
 * search over the run starts, adding the distance into the run to the run's starting source line.
 */
#include "lsp/line_origins.h"

#include <algorithm>

namespace trovik::lsp {

LineOriginView::LineOriginView(std::span<const LineOriginRun> runs) : runs_(runs) {}

preprocess::LineOrigin LineOriginView::operator[](std::size_t index) const {
    // The last run that starts at or before the line.
    const auto after = std::ranges::upper_bound(runs_, index, {}, &LineOriginRun::first);
    const LineOriginRun& run = *std::prev(after);
    preprocess::LineOrigin origin = run.origin;
    if (origin.line != 0) origin.line += static_cast<std::uint32_t>(index - run.first);
    return origin;
}

LineOrigins::LineOrigins(std::span<const preprocess::LineOrigin> origins) {
    for (std::size_t index = 0; index < origins.size(); ++index) {
        const preprocess::LineOrigin& origin = origins[index];
        if (!runs_.empty()) {
            LineOriginRun& last = runs_.back();
            if (last.origin.line != 0 && origin.line != 0 && origin.file == last.origin.file &&
                origin.line == last.origin.line + last.count) {
                ++last.count;
                continue;
            }
        }
        runs_.push_back(LineOriginRun{.first = static_cast<std::uint32_t>(index), .count = 1, .origin = origin});
    }
    // The run list is not grown after construction, so spare capacity is released.
    runs_.shrink_to_fit();
}

}  // namespace trovik::lsp
