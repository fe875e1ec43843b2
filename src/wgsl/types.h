#pragma once
// The semantic types of the resolver: the interning arena over Module::types
// and the type of an expression (a value, or a reference to memory).
//
// Every type the resolver meets is stored once in the arena, including the
// abstract numeric types of constant expressions (AbstractInt,
// AbstractFloat, and vectors, matrices and arrays of them). Struct types are
// told apart by their name; array types carry their stride and struct types
// their member offsets, span and alignment, as the memory layout rules give
// them.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "wgsl/module.h"
#include "wgsl/span.h"
#include "wgsl/type_key_index.h"

namespace trovik::wgsl {

inline constexpr Scalar kBool{ScalarKind::Bool, 1};
inline constexpr Scalar kI32{ScalarKind::Sint, 4};
inline constexpr Scalar kU32{ScalarKind::Uint, 4};
inline constexpr Scalar kF32{ScalarKind::Float, 4};
inline constexpr Scalar kF16{ScalarKind::Float, 2};
inline constexpr Scalar kAbstractInt{ScalarKind::AbstractInt, 8};
inline constexpr Scalar kAbstractFloat{ScalarKind::AbstractFloat, 8};

constexpr bool is_abstract(Scalar s) {
    return s.kind == ScalarKind::AbstractInt || s.kind == ScalarKind::AbstractFloat;
}
// i32, u32 or AbstractInt.
constexpr bool is_integer(Scalar s) {
    return s.kind == ScalarKind::Sint || s.kind == ScalarKind::Uint || s.kind == ScalarKind::AbstractInt;
}
// f32, f16 or AbstractFloat.
constexpr bool is_float(Scalar s) {
    return s.kind == ScalarKind::Float || s.kind == ScalarKind::AbstractFloat;
}
// Integers and floats, abstract ones included.
constexpr bool is_numeric(Scalar s) { return s.kind != ScalarKind::Bool; }
// i32, f32, f16 or an abstract kind.
constexpr bool is_signed(Scalar s) { return s.kind != ScalarKind::Uint && s.kind != ScalarKind::Bool; }

// The memory view of a reference: where the memory lives and how it may be
// accessed. The type of a variable's name is a reference to its store type.
struct ReferenceView {
    AddressSpace space = AddressSpace::Function;
    AccessMode access = AccessMode::ReadWrite;
    friend bool operator==(const ReferenceView&, const ReferenceView&) = default;
};

// The type of an expression: a value of `type`, or, when `reference` is set,
// a reference to memory holding a `type` (its store type).
struct ExpressionType {
    TypeHandle type = 0;
    std::optional<ReferenceView> reference;
    bool is_reference() const { return reference.has_value(); }
    friend bool operator==(const ExpressionType&, const ExpressionType&) = default;
};

// A struct member as declared, before layout: `@align(n)` and `@size(n)`
// give the member's alignment and size when present.
struct StructMemberInput {
    std::optional<std::string> name;
    TypeHandle type = 0;
    std::optional<std::uint32_t> align;
    std::optional<std::uint32_t> size;
    Span span;
};

// The interning arena. Handles index `types()` and stay valid for the
// arena's life; the arena's list becomes Module::types. Types are kept in a
// deque, so references from get() and inner() stay valid while new types
// are added.
class TypeArena {
public:
    TypeArena();
    // Returns the handle of `type`, adding it when it is new.
    TypeHandle intern(Type type);

    TypeHandle scalar(Scalar scalar);
    TypeHandle vector(std::uint8_t size, Scalar scalar);
    TypeHandle matrix(std::uint8_t columns, std::uint8_t rows, Scalar scalar);
    TypeHandle atomic(Scalar scalar);
    TypeHandle pointer(TypeHandle store, AddressSpace space, AccessMode access);
    // Computes the stride from the element's layout.
    TypeHandle array(TypeHandle element, ArraySize size);
    // Lays out the members (offsets, span, alignment) and stores the struct
    // under `name`.
    TypeHandle structure(std::string name, std::span<const StructMemberInput> members);
    // The same for a struct declared in the module, whose name no other
    // type has: module-scope names are unique, and those of the built-in
    // result structures start with '__', which a declared name cannot. It
    // is added without a lookup and kept out of the index, which only ever
    // finds types that can be asked for more than once. The members' names
    // are moved out of `members`.
    TypeHandle declared_structure(std::string name, std::span<StructMemberInput> members);
    TypeHandle texture(TextureType texture);
    TypeHandle sampler(bool comparison);
    // `buffer<N>` (a constant or override size in bytes) or `buffer`.
    TypeHandle buffer(ArraySize size);

    const Type& get(TypeHandle handle) const { return types_[handle]; }
    const TypeInner& inner(TypeHandle handle) const { return types_[handle].inner; }
    std::size_t size() const { return types_.size(); }
    const std::deque<Type>& types() const { return types_; }
    // Moves the list out (for Module::types); the arena is empty afterwards.
    std::vector<Type> take();

    // The scalar of a scalar, vector or matrix type (the component type), or
    // of an atomic; nothing for other kinds.
    std::optional<Scalar> scalar_of(TypeHandle handle) const;
    // True for scalars, vectors and matrices whose scalar is abstract, for
    // arrays of such, and for structs with such a member (the abstract result
    // structures of frexp and modf).
    bool is_abstract_type(TypeHandle handle) const;
    // The type with every abstract scalar replaced by its concrete default
    // (AbstractInt -> i32, AbstractFloat -> f32), recursively through
    // vectors, matrices and arrays; an abstract frexp or modf result
    // structure becomes its f32 form ("__frexp_result_vec2_f32").
    TypeHandle concretize(TypeHandle handle);
    // The same shape as `handle` (scalar, vector, matrix or array of those)
    // with the scalar replaced by `scalar`.
    TypeHandle with_scalar(TypeHandle handle, Scalar scalar);
    // The element type of a vector (its scalar), matrix (a column vector) or
    // array; nothing for other kinds.
    std::optional<TypeHandle> element_of(TypeHandle handle);

private:
    static std::size_t scalar_slot(Scalar s);
    TypeHandle cached(TypeHandle& slot, Type type);

    std::deque<Type> types_;
    TypeKeyIndex index_;
    std::string key_;  // scratch buffer for lookups
    // Direct slots for the most common types: scalars, vectors (by size) and
    // matrices (by columns and rows), each by scalar.
    static constexpr std::size_t kScalarSlots = 6 * 4;
    static constexpr TypeHandle kEmptySlot = 0xffffffffu;
    TypeHandle scalar_slots_[kScalarSlots];
    TypeHandle vector_slots_[3][kScalarSlots];
    TypeHandle matrix_slots_[3][3][kScalarSlots];
};

// Whether a value of type `from` converts automatically to `to` (the
// conversions of abstract numerics: AbstractInt -> AbstractFloat, i32, u32,
// f32, f16; AbstractFloat -> f32, f16; component-wise through vectors,
// matrices and arrays; an abstract frexp or modf result structure to its f32
// form at rank 1 and its f16 form at rank 2) and at what rank: 0 for the same type, larger for
// less preferred conversions; nothing when no automatic conversion exists.
std::optional<int> conversion_rank(const TypeArena& arena, TypeHandle from, TypeHandle to);

// Rank of converting scalar `from` to scalar `to` as above.
std::optional<int> scalar_conversion_rank(Scalar from, Scalar to);

// The WGSL-like spelling of a type (struct types print as their name), for
// messages.
std::string type_text(const std::vector<Type>& types, TypeHandle handle);
std::string type_text(const std::deque<Type>& types, TypeHandle handle);

}  // namespace trovik::wgsl
