#pragma once
#include <cstdint>

namespace trovik::wgsl {

// A half-open range of byte offsets into the source text.
struct Span {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

}  // namespace trovik::wgsl
