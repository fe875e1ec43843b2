/*
 * Converts a byte offset into a 1-based line and column by counting the '\n' bytes before it.
 */
#include "wgsl/line_column.h"

#include <algorithm>

namespace trovik::wgsl {

LineColumn line_column(std::string_view source, std::uint32_t offset) {
    const std::size_t end = std::min<std::size_t>(offset, source.size());
    const std::string_view before = source.substr(0, end);
    const auto breaks = static_cast<std::uint32_t>(std::ranges::count(before, '\n'));
    const std::size_t last_break = before.rfind('\n');
    const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
    return LineColumn{breaks + 1, static_cast<std::uint32_t>(end - line_start + 1)};
}

}  // namespace trovik::wgsl
