#pragma once
#include <cstdint>
#include <string_view>

namespace trovik::wgsl {

struct LineColumn {
    std::uint32_t line = 1;    // 1-based
    std::uint32_t column = 1;  // 1-based, counted in bytes
};

// The line and column of byte `offset` in `source` (offsets past the end
// are clamped). Lines end at '\n'; a "\r\n" pair counts as one line break.
LineColumn line_column(std::string_view source, std::uint32_t offset);

}  // namespace trovik::wgsl
