/*
 * Computes alignment and size for each kind of type. Arrays recurse into their element type, and a
 * struct takes its stored alignment and span as they are.
 */
#include "wgsl/layout.h"

#include <variant>

namespace trovik::wgsl {
namespace {

TypeLayout scalar_layout(Scalar s) {
    if (s.kind == ScalarKind::Bool) return {4, 4};
    return {s.width, s.width};
}

TypeLayout vector_layout(std::uint8_t size, Scalar s) {
    TypeLayout c = scalar_layout(s);
    // A three-element vector aligns like a four-element one: vec3<f32> gets align 4 * 4 = 16 but
    // size only 3 * 4 = 12.
    std::uint32_t align = (size == 2 ? 2 : 4) * c.align;
    return {align, size * c.size};
}

template <class Types>
TypeLayout layout_in(const Types& types, TypeHandle handle) {
    const TypeInner& inner = types[handle].inner;
    if (auto* s = std::get_if<ScalarType>(&inner)) return scalar_layout(s->scalar);
    if (auto* v = std::get_if<VectorType>(&inner)) return vector_layout(v->size, v->scalar);
    if (auto* m = std::get_if<MatrixType>(&inner)) {
        TypeLayout column = vector_layout(m->rows, m->scalar);
        // Each column is padded up to its alignment: mat3x3<f32> has columns of size 12 rounded up
        // to 16, so its size is 3 * 16 = 48 bytes.
        return {column.align, m->columns * round_up(column.align, column.size)};
    }
    if (auto* a = std::get_if<AtomicType>(&inner)) return scalar_layout(a->scalar);
    if (auto* a = std::get_if<ArrayType>(&inner)) {
        TypeLayout e = layout_in(types, a->element);
        // The stride pads the element up to its alignment, so array<vec3<f32>, 4> has stride 16
        // and size 4 * 16 = 64.
        std::uint32_t stride = round_up(e.align, e.size);
        if (auto* c = std::get_if<ArraySizeConstant>(&a->size)) return {e.align, c->count * stride};
        if (std::holds_alternative<ArraySizeRuntime>(a->size)) return {e.align, stride};
        return {e.align, 0};
    }
    if (auto* s = std::get_if<StructType>(&inner)) return {s->alignment == 0 ? 1 : s->alignment, s->span};
    if (auto* b = std::get_if<BufferType>(&inner))
        if (auto* c = std::get_if<ArraySizeConstant>(&b->size)) return {1, c->count};
    return {1, 0};
}

}  // namespace

TypeLayout layout_of(const std::vector<Type>& types, TypeHandle handle) { return layout_in(types, handle); }
TypeLayout layout_of(const std::deque<Type>& types, TypeHandle handle) { return layout_in(types, handle); }

}  // namespace trovik::wgsl
