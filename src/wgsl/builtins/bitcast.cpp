// bitcast<T>(e): the source types that may be reinterpreted as T. The bits
// must match in number: 32-bit scalars among themselves (component-wise
// through vectors), a 32-bit scalar against vec2<f16>, vec2 of 32-bit
// scalars against vec4<f16>.

#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"

namespace trovik::wgsl::builtins::detail {
namespace {

bool is_32bit(Scalar s) { return s == kI32 || s == kU32 || s == kF32; }

// Lists the candidate source types for `target`, starting with the target itself and followed by
// types of the same bit width and shape rules.
std::vector<SimpleType> sources_for(const SimpleType& target) {
    std::vector<SimpleType> out{target};
    const bool vector = target.kind == SimpleType::Kind::Vector;
    auto shaped = [&](Scalar s) { return vector ? SimpleType::vector_of(target.size, s) : SimpleType::scalar_of(s); };
    if (is_32bit(target.scalar)) {
        for (Scalar s : {kI32, kU32, kF32})
            if (s != target.scalar) out.push_back(shaped(s));
        // A 32-bit scalar matches vec2<f16>, and only vec2 of a 32-bit scalar matches vec4<f16>;
        // vec3 and vec4 targets get no f16 candidate.
        if (!vector) out.push_back(SimpleType::vector_of(2, kF16));
        if (vector && target.size == 2) out.push_back(SimpleType::vector_of(4, kF16));
        // Only u32 targets, scalar or vector, also accept an abstract-int source of the same
        // shape, which the filter in resolve_bitcast admits only for a const-expression argument.
        if (target.scalar == kU32) out.push_back(shaped(kAbstractInt));
    } else if (target == SimpleType::vector_of(2, kF16)) {
        for (Scalar s : {kI32, kU32, kF32}) out.push_back(SimpleType::scalar_of(s));
    } else if (target == SimpleType::vector_of(4, kF16)) {
        for (Scalar s : {kI32, kU32, kF32}) out.push_back(SimpleType::vector_of(2, s));
    }
    return out;
}

}  // namespace

std::expected<ResolvedCall, CallError> resolve_bitcast(TypeArena& arena, TypeHandle target,
                                                       std::span<const CallArgument> arguments) {
    using BuiltinFunction::Bitcast;
    std::optional<SimpleType> t = simple_of(arena, target);
    // The target is checked before the argument count, so a bad target is reported even when the
    // number of arguments is also wrong.
    if (!t || t->kind == SimpleType::Kind::Matrix || t->scalar == kBool || is_abstract(t->scalar)) {
        return std::unexpected(CallError{
            fmt::format("'bitcast' cannot produce '{}': the target must be a concrete numeric scalar or vector",
                        type_name(arena, target)),
            std::nullopt});
    }
    if (arguments.size() != 1) return std::unexpected(arity_error(Bitcast, 1, arguments.size()));
    std::optional<SimpleType> best;
    int best_rank = 0;
    // Keeps the candidate with the lowest rank. Because the comparison is strict, the earlier
    // candidate wins a tie, so the target itself beats any other type of equal rank.
    for (const SimpleType& source : sources_for(*t)) {
        std::optional<int> r = rank_to(arena, arguments[0].type, source);
        if (!r) continue;
        // An abstract source stays abstract only in a const-expression.
        if (is_abstract(source.scalar) && !arguments[0].value) continue;
        if (!best || *r < best_rank) {
            best = source;
            best_rank = *r;
        }
    }
    if (!best) {
        return std::unexpected(argument_error(
            Bitcast, 0,
            fmt::format("of type '{}' cannot be reinterpreted as '{}'", type_name(arena, arguments[0].type),
                        type_name(arena, target))));
    }
    ResolvedCall call;
    call.function = Bitcast;
    // The single parameter is the chosen source type, interned into the arena, and the result is
    // the target handle exactly as given.
    call.parameters.push_back(intern(arena, *best));
    call.result = target;
    return call;
}

}  // namespace trovik::wgsl::builtins::detail
