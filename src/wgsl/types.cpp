/*
 * Interns semantic types so that each distinct type gets one handle into a deque, and answers
 * questions about abstract numeric types. Each interning writes a byte key for the type into a
 * reused scratch string and looks it up in a TypeKeyIndex; a miss appends the type and records its
 * new handle. Scalars, and vectors and matrices of sizes 2 to 4, are also cached in fixed slot
 * arrays, so a repeat request skips building the key. Arrays and structs are laid out as they are
 * made, which needs their element and member types interned first. take() hands the list over and
 * resets the index and every slot.
 */
#include "wgsl/types.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "wgsl/layout.h"

namespace trovik::wgsl {
namespace {

// The name ending of the built-in result structures with abstract members.
constexpr std::string_view kAbstractSuffix = "abstract";

// Appends the four raw bytes of `value`. The fixed width means the next field always starts at a
// known place in the key.
void put(std::string& key, std::uint32_t value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void put_scalar(std::string& key, Scalar s) {
    key.push_back(static_cast<char>(s.kind));
    key.push_back(static_cast<char>(s.width));
}

// A byte string that is equal for two types exactly when they are the same
// type. Structs are identified by their name.
void key_of(const Type& type, std::string& key) {
    key.clear();
    // The variant index comes first, so types of different kinds never share a key even when their
    // remaining bytes agree.
    key.push_back(static_cast<char>(type.inner.index()));
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, ScalarType> || std::is_same_v<T, AtomicType>) {
                put_scalar(key, t.scalar);
            } else if constexpr (std::is_same_v<T, VectorType>) {
                key.push_back(static_cast<char>(t.size));
                put_scalar(key, t.scalar);
            } else if constexpr (std::is_same_v<T, MatrixType>) {
                key.push_back(static_cast<char>(t.columns));
                key.push_back(static_cast<char>(t.rows));
                put_scalar(key, t.scalar);
            } else if constexpr (std::is_same_v<T, PointerType>) {
                // Nested types go in as handles, so two pointers share a key only when their store
                // types already share a handle.
                put(key, t.base);
                key.push_back(static_cast<char>(t.space));
                key.push_back(static_cast<char>(t.access));
            } else if constexpr (std::is_same_v<T, ArrayType>) {
                put(key, t.element);
                // The size's variant index tells a constant count apart from an override index of
                // the same value; other size kinds add nothing after it.
                key.push_back(static_cast<char>(t.size.index()));
                if (auto* c = std::get_if<ArraySizeConstant>(&t.size)) put(key, c->count);
                if (auto* o = std::get_if<ArraySizeOverride>(&t.size)) put(key, o->override_index);
            } else if constexpr (std::is_same_v<T, StructType>) {
                // Only the name goes in. Two structs with the same name therefore get one handle
                // whatever their members are, and an unnamed struct keys on an empty name.
                key += type.name.value_or("");
            } else if constexpr (std::is_same_v<T, TextureType>) {
                key.push_back(static_cast<char>(t.dimension));
                key.push_back(static_cast<char>(t.texture_class));
                put_scalar(key, t.sampled);
                key.push_back(static_cast<char>(t.access));
                // The format string comes last, so its varying length cannot run into another
                // field.
                key += t.texel_format;
            } else if constexpr (std::is_same_v<T, SamplerType>) {
                key.push_back(t.comparison ? 1 : 0);
            } else if constexpr (std::is_same_v<T, BufferType>) {
                key.push_back(static_cast<char>(t.size.index()));
                if (auto* c = std::get_if<ArraySizeConstant>(&t.size)) put(key, c->count);
                if (auto* o = std::get_if<ArraySizeOverride>(&t.size)) put(key, o->override_index);
            }
        },
        type.inner);
}

}  // namespace

TypeArena::TypeArena() {
    // Slots start at kEmptySlot rather than 0, because 0 is the handle of the first type interned.
    std::fill(std::begin(scalar_slots_), std::end(scalar_slots_), kEmptySlot);
    for (auto& v : vector_slots_) std::fill(std::begin(v), std::end(v), kEmptySlot);
    for (auto& columns : matrix_slots_)
        for (auto& m : columns) std::fill(std::begin(m), std::end(m), kEmptySlot);
}

TypeHandle TypeArena::intern(Type type) {
    // key_ is reused from call to call, so a lookup does not allocate a new string. On a hit,
    // `type` is dropped and the existing handle is returned.
    key_of(type, key_);
    if (auto known = index_.find(key_)) return *known;
    // The new handle is the position the type is about to take in types_.
    auto handle = static_cast<TypeHandle>(types_.size());
    index_.insert(key_, handle);
    types_.push_back(std::move(type));
    return handle;
}

std::size_t TypeArena::scalar_slot(Scalar s) {
    // Widths 1, 2, 4 and 8 map to 0 through 3. For example, f16 (Float, width 2) lands at Float *
    // 4 + 1.
    std::size_t width = s.width >= 8 ? 3 : s.width >= 4 ? 2 : s.width >= 2 ? 1 : 0;
    return static_cast<std::size_t>(s.kind) * 4 + width;
}

TypeHandle TypeArena::cached(TypeHandle& slot, Type type) {
    // Interns only on the first request for this slot; later calls just read the slot.
    if (slot == kEmptySlot) slot = intern(std::move(type));
    return slot;
}

TypeHandle TypeArena::scalar(Scalar s) {
    TypeHandle& slot = scalar_slots_[scalar_slot(s)];
    // The slot is also tested here, so the common hit returns without building a Type at all.
    return slot != kEmptySlot ? slot : cached(slot, Type{std::nullopt, ScalarType{s}});
}
TypeHandle TypeArena::vector(std::uint8_t size, Scalar s) {
    // Sizes outside 2 to 4 have no slot and always go through the key lookup.
    if (size < 2 || size > 4) return intern(Type{std::nullopt, VectorType{size, s}});
    TypeHandle& slot = vector_slots_[size - 2][scalar_slot(s)];
    return slot != kEmptySlot ? slot : cached(slot, Type{std::nullopt, VectorType{size, s}});
}
TypeHandle TypeArena::matrix(std::uint8_t columns, std::uint8_t rows, Scalar s) {
    if (columns < 2 || columns > 4 || rows < 2 || rows > 4)
        return intern(Type{std::nullopt, MatrixType{columns, rows, s}});
    TypeHandle& slot = matrix_slots_[columns - 2][rows - 2][scalar_slot(s)];
    return slot != kEmptySlot ? slot : cached(slot, Type{std::nullopt, MatrixType{columns, rows, s}});
}
TypeHandle TypeArena::atomic(Scalar s) { return intern(Type{std::nullopt, AtomicType{s}}); }
TypeHandle TypeArena::pointer(TypeHandle store, AddressSpace space, AccessMode access) {
    return intern(Type{std::nullopt, PointerType{store, space, access}});
}
TypeHandle TypeArena::array(TypeHandle element, ArraySize size) {
    // The element must already be in types_ so its layout can be read. The stride is its size
    // rounded up to its alignment: size 12 with align 16 gives a stride of 16.
    TypeLayout e = layout_of(types_, element);
    return intern(Type{std::nullopt, ArrayType{element, size, round_up(e.align, e.size)}});
}
namespace {

// Lays out `members` (offsets, span, alignment) into a struct type;
// `take_name` gives each member's name.
template <class Member, class TakeName>
Type laid_out_struct(const std::deque<Type>& types, std::string name, std::span<Member> members, TakeName take_name) {
    StructType s;
    s.members.reserve(members.size());
    std::uint32_t offset = 0;
    std::uint32_t align = 1;
    for (Member& m : members) {
        TypeLayout l = layout_of(types, m.type);
        // @align and @size, when given, replace the alignment and size the member's type would
        // have.
        std::uint32_t member_align = m.align.value_or(l.align);
        std::uint32_t member_size = m.size.value_or(l.size);
        // Example: a member of size 4 and align 4, then one of size 12 and align 16, get offsets 0
        // and 16. The end is 28, the alignment 16 and the span 32.
        offset = round_up(member_align, offset);
        s.members.push_back(StructMember{take_name(m), m.type, offset, m.span});
        offset += member_size;
        align = std::max(align, member_align);
    }
    s.alignment = align;
    // The span is the end of the last member, rounded up to the largest member alignment.
    s.span = round_up(align, offset);
    return Type{std::move(name), std::move(s)};
}

}  // namespace

TypeHandle TypeArena::structure(std::string name, std::span<const StructMemberInput> members) {
    // Names are copied, because the inputs are const.
    return intern(laid_out_struct(types_, std::move(name), members,
                                  [](const StructMemberInput& m) { return m.name; }));
}
TypeHandle TypeArena::declared_structure(std::string name, std::span<StructMemberInput> members) {
    // Appended directly with no key and no index entry, so a later intern() of a struct with the
    // same name does not find this one.
    auto handle = static_cast<TypeHandle>(types_.size());
    types_.push_back(laid_out_struct(types_, std::move(name), members,
                                     [](StructMemberInput& m) { return std::move(m.name); }));
    return handle;
}
TypeHandle TypeArena::texture(TextureType texture) { return intern(Type{std::nullopt, std::move(texture)}); }
TypeHandle TypeArena::sampler(bool comparison) { return intern(Type{std::nullopt, SamplerType{comparison}}); }
TypeHandle TypeArena::buffer(ArraySize size) { return intern(Type{std::nullopt, BufferType{size}}); }

std::vector<Type> TypeArena::take() {
    // Moving the elements out leaves the deque holding moved-from types. The reset below replaces
    // the deque, the index and all slots, so no cached handle outlives the types it named.
    std::vector<Type> out(std::make_move_iterator(types_.begin()), std::make_move_iterator(types_.end()));
    *this = TypeArena();
    return out;
}

std::optional<Scalar> TypeArena::scalar_of(TypeHandle handle) const {
    const TypeInner& t = inner(handle);
    if (auto* s = std::get_if<ScalarType>(&t)) return s->scalar;
    if (auto* v = std::get_if<VectorType>(&t)) return v->scalar;
    if (auto* m = std::get_if<MatrixType>(&t)) return m->scalar;
    // An atomic reports its scalar here, which is why is_abstract_type rules atomics out before
    // asking.
    if (auto* a = std::get_if<AtomicType>(&t)) return a->scalar;
    return std::nullopt;
}

bool TypeArena::is_abstract_type(TypeHandle handle) const {
    // Arrays are walked by looping to their element; struct members recurse.
    for (;;) {
        const TypeInner& t = inner(handle);
        if (auto* a = std::get_if<ArrayType>(&t)) {
            handle = a->element;
            continue;
        }
        // An atomic is never abstract, even though scalar_of would report its scalar.
        if (std::holds_alternative<AtomicType>(t)) return false;
        if (auto* st = std::get_if<StructType>(&t)) {
            for (const StructMember& m : st->members)
                if (is_abstract_type(m.type)) return true;
            return false;
        }
        auto s = scalar_of(handle);
        return s && is_abstract(*s);
    }
}

TypeHandle TypeArena::with_scalar(TypeHandle handle, Scalar scalar) {
    const TypeInner& t = inner(handle);
    // this-> is needed because the parameter named `scalar` hides the member function.
    if (std::holds_alternative<ScalarType>(t)) return this->scalar(scalar);
    if (auto* v = std::get_if<VectorType>(&t)) return vector(v->size, scalar);
    if (auto* m = std::get_if<MatrixType>(&t)) return matrix(m->columns, m->rows, scalar);
    if (auto* a = std::get_if<ArrayType>(&t)) {
        // Rebuilds the array around the converted element with the same size; array() recomputes
        // the stride for the new element.
        ArraySize size = a->size;
        TypeHandle element = with_scalar(a->element, scalar);
        return array(element, size);
    }
    // Pointers, atomics, structs and the remaining kinds come back unchanged.
    return handle;
}

TypeHandle TypeArena::concretize(TypeHandle handle) {
    const TypeInner& t = inner(handle);
    if (auto* a = std::get_if<ArrayType>(&t)) {
        // An array with no abstract scalar inside is returned as it is, skipping the rebuild.
        if (!is_abstract_type(handle)) return handle;
        ArraySize size = a->size;
        TypeHandle element = concretize(a->element);
        return array(element, size);
    }
    if (std::holds_alternative<AtomicType>(t)) return handle;
    if (auto* st = std::get_if<StructType>(&t)) {
        // Only the result structures of frexp and modf have abstract members
        // ("__frexp_result_abstract", "__modf_result_vec2_abstract"); their
        // concrete form is the f32 one.
        const std::string& name = get(handle).name.value_or("");
        // For example, "__frexp_result_abstract" becomes "__frexp_result_f32". It is built with
        // concretized members and interned by name, so a repeat call returns the same handle.
        if (!is_abstract_type(handle) || !name.ends_with(kAbstractSuffix)) return handle;
        std::vector<StructMemberInput> members;
        // Explicit alignment and size are left empty, so each member takes its type's own layout.
        for (const StructMember& m : st->members) members.push_back(StructMemberInput{m.name, m.type, {}, {}, m.span});
        for (StructMemberInput& m : members) m.type = concretize(m.type);
        return structure(name.substr(0, name.size() - kAbstractSuffix.size()) + "f32", members);
    }
    auto s = scalar_of(handle);
    if (!s) return handle;
    // The scalar is replaced throughout the shape: vec3<AbstractInt> becomes vec3<i32>, and an
    // array of AbstractFloat becomes an array of f32.
    if (s->kind == ScalarKind::AbstractInt) return with_scalar(handle, kI32);
    if (s->kind == ScalarKind::AbstractFloat) return with_scalar(handle, kF32);
    return handle;
}

std::optional<TypeHandle> TypeArena::element_of(TypeHandle handle) {
    const TypeInner& t = inner(handle);
    if (auto* v = std::get_if<VectorType>(&t)) return scalar(v->scalar);
    // A matrix's element is one column, a vector of `rows` components.
    if (auto* m = std::get_if<MatrixType>(&t)) return vector(m->rows, m->scalar);
    if (auto* a = std::get_if<ArrayType>(&t)) return a->element;
    return std::nullopt;
}

std::optional<int> scalar_conversion_rank(Scalar from, Scalar to) {
    if (from == to) return 0;
    // Lower ranks are preferred. AbstractFloat prefers f32 (1) over f16 (2); AbstractInt prefers
    // i32 (3), then u32, AbstractFloat, f32 and finally f16 (7).
    if (from.kind == ScalarKind::AbstractFloat) {
        if (to == kF32) return 1;
        if (to == kF16) return 2;
        return std::nullopt;
    }
    if (from.kind == ScalarKind::AbstractInt) {
        if (to == kI32) return 3;
        if (to == kU32) return 4;
        if (to.kind == ScalarKind::AbstractFloat) return 5;
        if (to == kF32) return 6;
        if (to == kF16) return 7;
    }
    // A concrete scalar converts only to itself, which the equality test above already handled.
    return std::nullopt;
}

std::optional<int> conversion_rank(const TypeArena& arena, TypeHandle from, TypeHandle to) {
    // The same handle is rank 0 for every kind, including pointers and textures, which have no
    // other conversion.
    if (from == to) return 0;
    const TypeInner& f = arena.inner(from);
    const TypeInner& t = arena.inner(to);
    // Different kinds never convert; a vector does not become a scalar.
    if (f.index() != t.index()) return std::nullopt;
    if (auto* fa = std::get_if<ArrayType>(&f)) {
        auto* ta = std::get_if<ArrayType>(&t);
        auto* fc = std::get_if<ArraySizeConstant>(&fa->size);
        auto* tc = std::get_if<ArraySizeConstant>(&ta->size);
        // Only arrays with equal constant counts convert, and then element by element at the
        // element's rank.
        if (!fc || !tc || fc->count != tc->count) return std::nullopt;
        return conversion_rank(arena, fa->element, ta->element);
    }
    if (auto* fv = std::get_if<VectorType>(&f)) {
        // Vectors must have the same size; the scalar then decides the rank at the end.
        if (fv->size != std::get<VectorType>(t).size) return std::nullopt;
    } else if (auto* fm = std::get_if<MatrixType>(&f)) {
        auto& tm = std::get<MatrixType>(t);
        // Matrices must agree in both columns and rows before their scalars are compared.
        if (fm->columns != tm.columns || fm->rows != tm.rows) return std::nullopt;
    } else if (std::holds_alternative<StructType>(f)) {
        // The abstract result structure of frexp or modf converts to its f32
        // form at rank 1 and to its f16 form at rank 2.
        const std::string from_name = arena.get(from).name.value_or("");
        const std::string to_name = arena.get(to).name.value_or("");
        if (!arena.is_abstract_type(from) || !from_name.ends_with(kAbstractSuffix)) return std::nullopt;
        const std::string_view prefix = std::string_view(from_name).substr(0, from_name.size() - kAbstractSuffix.size());
        // From "__modf_result_vec2_abstract", for example, the prefix is "__modf_result_vec2_", so
        // "__modf_result_vec2_f16" ranks 2 and any other name gets nothing.
        if (to_name.starts_with(prefix) && to_name.substr(prefix.size()) == "f32") return 1;
        if (to_name.starts_with(prefix) && to_name.substr(prefix.size()) == "f16") return 2;
        return std::nullopt;
    } else if (!std::holds_alternative<ScalarType>(f)) {
        return std::nullopt;
    }
    // Reached only for scalars, vectors and matrices, so scalar_of has a value for both sides.
    return scalar_conversion_rank(*arena.scalar_of(from), *arena.scalar_of(to));
}

}  // namespace trovik::wgsl
