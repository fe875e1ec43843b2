/*
 * Builds the two-member structure types that frexp, modf and atomicCompareExchangeWeak return,
 * interning each in the arena under a name made from the argument type. Each public function
 * interns the member types first, then gives the name and both members to two_members, which hands
 * them to arena.structure. suffix_of turns a scalar or vector SimpleType into the name's suffix.
 */
#include "wgsl/builtins/result_structs.h"

#include <array>
#include <string>

#include <fmt/format.h>

namespace trovik::wgsl::builtins::detail {
namespace {

// "f32", "vec3_f16", "abstract", "vec2_abstract".
std::string suffix_of(const SimpleType& t) {
    // Every abstract scalar gets the one word "abstract", so an AbstractFloat vector of 2 gives
    // the suffix "vec2_abstract".
    std::string scalar = is_abstract(t.scalar) ? "abstract" : debug_scalar(t.scalar);
    // Any kind other than Vector falls back to the bare scalar text, with no size.
    if (t.kind == SimpleType::Kind::Vector) return fmt::format("vec{}_{}", t.size, scalar);
    return scalar;
}

TypeHandle two_members(TypeArena& arena, std::string name, const char* first, TypeHandle first_type,
                       const char* second, TypeHandle second_type) {
    std::array<StructMemberInput, 2> members{StructMemberInput{first, first_type, {}, {}, {}},
                                            StructMemberInput{second, second_type, {}, {}, {}}};
    return arena.structure(std::move(name), members);
}

}  // namespace

TypeHandle frexp_result(TypeArena& arena, const SimpleType& value) {
    SimpleType exp = value;
    // Only the scalar changes, so the kind and size are kept: a vector of 3 f32 gives an exp that
    // is a vector of 3 i32.
    exp.scalar = is_abstract(value.scalar) ? kAbstractInt : kI32;
    TypeHandle fract_type = intern(arena, value);
    TypeHandle exp_type = intern(arena, exp);
    return two_members(arena, "__frexp_result_" + suffix_of(value), "fract", fract_type, "exp", exp_type);
}

TypeHandle modf_result(TypeArena& arena, const SimpleType& value) {
    TypeHandle t = intern(arena, value);
    return two_members(arena, "__modf_result_" + suffix_of(value), "fract", t, "whole", t);
}

TypeHandle atomic_compare_exchange_result(TypeArena& arena, Scalar scalar) {
    TypeHandle old_type = arena.scalar(scalar);
    TypeHandle bool_type = arena.scalar(kBool);
    return two_members(arena, fmt::format("__atomic_compare_exchange_result<{}>", debug_scalar(scalar)), "old_value",
                       old_type, "exchanged", bool_type);
}

}  // namespace trovik::wgsl::builtins::detail
