/*
 * Classifies the types of the module's type table by walking their structure: scalars, vectors,
 * matrices and atomics are leaves, arrays recurse into their element and structs into every
 * member. The footprint predicates build on is_plain and on how array sizes are given, and every
 * query reads through inner(), which indexes the referenced vector, so that vector must outlive
 * the object and every handle must be in range.
 */
#include "wgsl/validator/type_properties.h"

#include "wgsl/types.h"

namespace trovik::wgsl::validation {

bool TypeProperties::is_handle(TypeHandle t) const {
    return std::holds_alternative<TextureType>(inner(t)) || std::holds_alternative<SamplerType>(inner(t));
}

// An atomic counts as plain here, so arrays and structs of atomics are plain too; pointers,
// textures and samplers are not.
bool TypeProperties::is_plain(TypeHandle t) const {
    const TypeInner& i = inner(t);
    if (std::holds_alternative<ScalarType>(i) || std::holds_alternative<VectorType>(i) ||
        std::holds_alternative<MatrixType>(i) || std::holds_alternative<AtomicType>(i))
        return true;
    if (const auto* a = std::get_if<ArrayType>(&i)) return is_plain(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        // A struct with no members passes vacuously, and recursion ends because each nested type
        // is a separate handle.
        for (const StructMember& m : s->members)
            if (!is_plain(m.type)) return false;
        return true;
    }
    return false;
}

// Atomics fall through to false, so any array or struct holding one is not constructible.
bool TypeProperties::is_constructible(TypeHandle t) const {
    const TypeInner& i = inner(t);
    if (std::holds_alternative<ScalarType>(i) || std::holds_alternative<VectorType>(i) ||
        std::holds_alternative<MatrixType>(i))
        return true;
    // Only constant-sized arrays qualify; a runtime or any other size kind makes the whole type
    // unconstructible.
    if (const auto* a = std::get_if<ArrayType>(&i))
        return std::holds_alternative<ArraySizeConstant>(a->size) && is_constructible(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (!is_constructible(m.type)) return false;
        return true;
    }
    return false;
}

bool TypeProperties::is_host_shareable(TypeHandle t) const {
    const TypeInner& i = inner(t);
    // Abstract scalars and bool are rejected, so for example a vector of bool is not
    // host-shareable.
    auto numeric = [](Scalar s) { return !is_abstract(s) && s.kind != ScalarKind::Bool; };
    if (const auto* s = std::get_if<ScalarType>(&i)) return numeric(s->scalar);
    if (const auto* v = std::get_if<VectorType>(&i)) return numeric(v->scalar);
    if (const auto* m = std::get_if<MatrixType>(&i)) return numeric(m->scalar);
    if (std::holds_alternative<AtomicType>(i)) return true;
    // Unlike is_constructible, the array's size kind is not checked, so runtime-sized arrays are
    // host-shareable when their element is.
    if (const auto* a = std::get_if<ArrayType>(&i)) return is_host_shareable(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (!is_host_shareable(m.type)) return false;
        return true;
    }
    return false;
}

// For example, a struct whose last member is a runtime-sized array is plain but fails here.
bool TypeProperties::has_fixed_footprint(TypeHandle t) const {
    return is_plain(t) && !contains_runtime_array(t);
}

// The is_plain check filters out non-plain types once, so the recursion below only has to look at
// array sizes.
bool TypeProperties::has_creation_fixed_footprint(TypeHandle t) const {
    if (!is_plain(t)) return false;
    const TypeInner& i = inner(t);
    if (const auto* a = std::get_if<ArrayType>(&i))
        return std::holds_alternative<ArraySizeConstant>(a->size) && has_creation_fixed_footprint(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (!has_creation_fixed_footprint(m.type)) return false;
    }
    // Reached by leaves and by structs whose members all passed.
    return true;
}

// Only the outermost type is checked; a struct ending in a runtime array gives false here but true
// from contains_runtime_array.
bool TypeProperties::is_runtime_array(TypeHandle t) const {
    const auto* a = std::get_if<ArrayType>(&inner(t));
    return a && std::holds_alternative<ArraySizeRuntime>(a->size);
}

bool TypeProperties::contains_runtime_array(TypeHandle t) const {
    const TypeInner& i = inner(t);
    if (const auto* a = std::get_if<ArrayType>(&i))
        return std::holds_alternative<ArraySizeRuntime>(a->size) || contains_runtime_array(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (contains_runtime_array(m.type)) return true;
    }
    return false;
}

bool TypeProperties::contains_atomic(TypeHandle t) const {
    const TypeInner& i = inner(t);
    if (std::holds_alternative<AtomicType>(i)) return true;
    if (const auto* a = std::get_if<ArrayType>(&i)) return contains_atomic(a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (contains_atomic(m.type)) return true;
    }
    return false;
}

// Unlike the other walks, this one also looks through a pointer to its base type; atomics fall
// through to false.
bool TypeProperties::contains_f16(TypeHandle t) const {
    const TypeInner& i = inner(t);
    if (const auto* s = std::get_if<ScalarType>(&i)) return s->scalar == kF16;
    if (const auto* v = std::get_if<VectorType>(&i)) return v->scalar == kF16;
    if (const auto* m = std::get_if<MatrixType>(&i)) return m->scalar == kF16;
    if (const auto* a = std::get_if<ArrayType>(&i)) return contains_f16(a->element);
    if (const auto* p = std::get_if<PointerType>(&i)) return contains_f16(p->base);
    if (const auto* s = std::get_if<StructType>(&i)) {
        for (const StructMember& m : s->members)
            if (contains_f16(m.type)) return true;
    }
    return false;
}

}  // namespace trovik::wgsl::validation
