/*
 * Builds WGSL-like debug spellings of types and scalars. inner_text visits a TypeInner and spells
 * each alternative. Wherever a type refers to another by handle (pointer base, array element,
 * struct member), it calls named_text, which looks the handle up and recurses back into inner_text
 * unless that type carries a name. Both are templated over the type container, so the public entry
 * points at the end serve a std::vector or a std::deque of Type with the same code.
 */
#include <fmt/format.h>

#include "wgsl/module.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

const char* space_text(AddressSpace space) {
    switch (space) {
        case AddressSpace::Function: return "function";
        case AddressSpace::Private: return "private";
        case AddressSpace::WorkGroup: return "workgroup";
        case AddressSpace::Uniform: return "uniform";
        case AddressSpace::Storage: return "storage";
        case AddressSpace::Handle: return "handle";
        case AddressSpace::Immediate: return "immediate";
        case AddressSpace::TaskPayload: return "task_payload";
    }
    // Reached only by a value outside the enumerators, such as one cast from a stray integer.
    return "?";
}

const char* access_text(AccessMode access) {
    switch (access) {
        case AccessMode::Read: return "read";
        case AccessMode::Write: return "write";
        case AccessMode::ReadWrite: return "read_write";
    }
    return "?";
}

const char* dimension_text(TextureDimension d) {
    switch (d) {
        case TextureDimension::D1: return "1d";
        case TextureDimension::D2: return "2d";
        case TextureDimension::D2Array: return "2d_array";
        case TextureDimension::D3: return "3d";
        case TextureDimension::Cube: return "cube";
        case TextureDimension::CubeArray: return "cube_array";
    }
    return "?";
}

// Depth and external textures spell no component type, and storage textures spell their texel
// format and access instead; e.g. a sampled D2Array of f32 gives "texture_2d_array<f32>".
std::string texture_text(const TextureType& t) {
    const char* dim = dimension_text(t.dimension);
    switch (t.texture_class) {
        case TextureClass::Sampled: return fmt::format("texture_{}<{}>", dim, debug_scalar(t.sampled));
        case TextureClass::Multisampled:
            return fmt::format("texture_multisampled_{}<{}>", dim, debug_scalar(t.sampled));
        case TextureClass::Depth: return fmt::format("texture_depth_{}", dim);
        case TextureClass::DepthMultisampled: return fmt::format("texture_depth_multisampled_{}", dim);
        case TextureClass::Storage:
            return fmt::format("texture_storage_{}<{}, {}>", dim, t.texel_format, access_text(t.access));
        case TextureClass::External: return "texture_external";
    }
    return "texture";
}

// Declared ahead because named_text and inner_text call each other.
template <class Types>
std::string inner_text(const Types& types, const TypeInner& inner);

template <class Types>
std::string named_text(const Types& types, TypeHandle handle) {
    // A handle past the end of the arena prints "?" instead of indexing out of range.
    if (handle >= types.size()) return "?";
    // A named type prints as its name alone, so a struct used inside another type is not expanded
    // again.
    if (types[handle].name) return *types[handle].name;
    return inner_text(types, types[handle].inner);
}

template <class Types>
std::string inner_text(const Types& types, const TypeInner& inner) {
    // The final else branch takes SamplerType, the only alternative the earlier branches leave.
    return std::visit(
        [&](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, ScalarType>) {
                return debug_scalar(t.scalar);
            } else if constexpr (std::is_same_v<T, VectorType>) {
                return fmt::format("vec{}<{}>", t.size, debug_scalar(t.scalar));
            } else if constexpr (std::is_same_v<T, MatrixType>) {
                return fmt::format("mat{}x{}<{}>", t.columns, t.rows, debug_scalar(t.scalar));
            } else if constexpr (std::is_same_v<T, AtomicType>) {
                return fmt::format("atomic<{}>", debug_scalar(t.scalar));
            } else if constexpr (std::is_same_v<T, PointerType>) {
                return fmt::format("ptr<{}, {}, {}>", space_text(t.space), named_text(types, t.base),
                                   access_text(t.access));
            } else if constexpr (std::is_same_v<T, ArrayType>) {
                // An override-sized array prints the override's index, e.g. "array<f32, override
                // 2>"; a runtime-sized one prints no count.
                if (auto* c = std::get_if<ArraySizeConstant>(&t.size))
                    return fmt::format("array<{}, {}>", named_text(types, t.element), c->count);
                if (auto* o = std::get_if<ArraySizeOverride>(&t.size))
                    return fmt::format("array<{}, override {}>", named_text(types, t.element), o->override_index);
                return fmt::format("array<{}>", named_text(types, t.element));
            } else if constexpr (std::is_same_v<T, StructType>) {
                // Unnamed members print as "_", e.g. "struct { a: f32, _: u32 }"; a struct with no
                // members gives "struct { }".
                std::string text = "struct {";
                for (std::size_t i = 0; i < t.members.size(); ++i) {
                    text += i == 0 ? " " : ", ";
                    text += fmt::format("{}: {}", t.members[i].name.value_or("_"), named_text(types, t.members[i].type));
                }
                return text + " }";
            } else if constexpr (std::is_same_v<T, TextureType>) {
                return texture_text(t);
            } else if constexpr (std::is_same_v<T, BufferType>) {
                // Sizes are spelled the same way as array sizes, with no element type.
                if (auto* c = std::get_if<ArraySizeConstant>(&t.size)) return fmt::format("buffer<{}>", c->count);
                if (auto* o = std::get_if<ArraySizeOverride>(&t.size))
                    return fmt::format("buffer<override {}>", o->override_index);
                return std::string("buffer");
            } else {
                return t.comparison ? "sampler_comparison" : "sampler";
            }
        },
        inner);
}

}  // namespace

// Width is in bytes, so the bit count is width * 8: a Float of width 2 gives "f16". Bool and the
// abstract kinds ignore the width.
std::string debug_scalar(Scalar scalar) {
    switch (scalar.kind) {
        case ScalarKind::Bool: return "bool";
        case ScalarKind::AbstractInt: return "AbstractInt";
        case ScalarKind::AbstractFloat: return "AbstractFloat";
        case ScalarKind::Sint: return fmt::format("i{}", scalar.width * 8);
        case ScalarKind::Uint: return fmt::format("u{}", scalar.width * 8);
        case ScalarKind::Float: return fmt::format("f{}", scalar.width * 8);
    }
    return "?";
}

std::string debug_type_inner(const Module& module, const TypeInner& inner) {
    // The handles inside `inner` resolve against this module's type arena.
    return inner_text(module.types, inner);
}

// Both overloads share named_text, so a vector and a deque of types print identically.
std::string type_text(const std::vector<Type>& types, TypeHandle handle) { return named_text(types, handle); }
std::string type_text(const std::deque<Type>& types, TypeHandle handle) { return named_text(types, handle); }

}  // namespace trovik::wgsl
