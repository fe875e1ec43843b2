#pragma once
#include <cstdint>
#include <string_view>

namespace trovik::wgsl {

struct LineColumn {
    std::uint32_t line = 1;    // 1-based
    std::uint32_t column = 1;  // 1-based, counted in bytes
};

// The line and column of byte `offset` in `source` (offsets past the end
// are clamped). Lines end at '\n' only, as the preprocessor counts them: a
// "\r" before the '\n' belongs to the line, and a lone "\r" is no line
// break.
LineColumn line_column(std::string_view source, std::uint32_t offset);

}  // namespace trovik::wgsl
