#include "wgsl/line_column.h"

#include <algorithm>

namespace trovik::wgsl {

LineColumn line_column(std::string_view source, std::uint32_t offset) {
    const std::size_t end = std::min<std::size_t>(offset, source.size());
    std::uint32_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            line_start = i + 1;
        } else if (c == '\r') {
            if (i + 1 < source.size() && source[i + 1] == '\n') continue;  // "\r\n": counted at '\n'
            ++line;
            line_start = i + 1;
        }
    }
    return LineColumn{line, static_cast<std::uint32_t>(end - line_start + 1)};
}

}  // namespace trovik::wgsl
