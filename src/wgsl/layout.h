#pragma once
// Memory layout of host-shareable and other sized types: alignment and size
// in bytes as the WGSL layout rules give them.

#include <cstdint>
#include <deque>
#include <vector>

#include "wgsl/module.h"

namespace trovik::wgsl {

class TypeArena;

struct TypeLayout {
    std::uint32_t align = 1;
    std::uint32_t size = 0;
};

// Alignment and size of `handle`. A runtime-sized array has the size of one
// element stride; an override-sized array, of zero elements. A buffer with a
// constant size N gives {1, N} (a buffer is never a member or element, so
// its alignment never matters); other buffers, textures, samplers and
// pointers have no memory layout and give {1, 0}.
TypeLayout layout_of(const std::vector<Type>& types, TypeHandle handle);
TypeLayout layout_of(const std::deque<Type>& types, TypeHandle handle);

// `value` rounded up to a multiple of `align` (a power of two, or any
// positive number).
constexpr std::uint32_t round_up(std::uint32_t align, std::uint32_t value) {
    return align == 0 ? value : (value + align - 1) / align * align;
}

}  // namespace trovik::wgsl
