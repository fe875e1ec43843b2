/*
 * Implements the shared helpers declared in the header. It converts arena types to by-value
 * SimpleType shapes and back, ranks conversions between those shapes, and builds the message texts
 * of CallError values. simple_of is the bridge: rank_to calls it before comparing shapes, and
 * intern turns a matched SimpleType back into a handle in the arena. The error builders all name
 * the function through builtin_name, and they name argument types through type_name, so every
 * message spells types the same way.
 */
#include "wgsl/builtins/call_support.h"

#include <fmt/format.h>

namespace trovik::wgsl::builtins::detail {

std::optional<SimpleType> simple_of(const TypeArena& arena, TypeHandle handle) {
    const TypeInner& t = arena.inner(handle);
    if (auto* s = std::get_if<ScalarType>(&t)) return SimpleType::scalar_of(s->scalar);
    if (auto* v = std::get_if<VectorType>(&t)) return SimpleType::vector_of(v->size, v->scalar);
    if (auto* m = std::get_if<MatrixType>(&t)) return SimpleType::matrix_of(m->columns, m->rows, m->scalar);
    return std::nullopt;
}

std::optional<int> rank_to(const TypeArena& arena, TypeHandle from, const SimpleType& to) {
    std::optional<SimpleType> f = simple_of(arena, from);
    // The shape must match exactly in kind, size and rows; only the scalar may convert. For
    // example, vec3<AbstractInt> to vec3<f32> is ranked by scalar_conversion_rank, while vec2 to
    // vec3 gives nothing.
    if (!f || f->kind != to.kind || f->size != to.size || f->rows != to.rows) return std::nullopt;
    return scalar_conversion_rank(f->scalar, to.scalar);
}

TypeHandle intern(TypeArena& arena, const SimpleType& type) {
    switch (type.kind) {
    case SimpleType::Kind::Scalar: return arena.scalar(type.scalar);
    case SimpleType::Kind::Vector: return arena.vector(type.size, type.scalar);
    case SimpleType::Kind::Matrix: return arena.matrix(type.size, type.rows, type.scalar);
    }
    // Every enumerator returns inside the switch, so this is reached only when kind holds a value
    // outside the enumeration; it falls back to the bare scalar.
    return arena.scalar(type.scalar);
}

std::string simple_text(const SimpleType& type) {
    std::string s = debug_scalar(type.scalar);
    switch (type.kind) {
    case SimpleType::Kind::Scalar: return s;
    case SimpleType::Kind::Vector: return fmt::format("vec{}<{}>", type.size, s);
    case SimpleType::Kind::Matrix: return fmt::format("mat{}x{}<{}>", type.size, type.rows, s);
    }
    return s;
}

std::string type_name(const TypeArena& arena, TypeHandle handle) { return type_text(arena.types(), handle); }

std::string argument_list(const TypeArena& arena, std::span<const CallArgument> arguments) {
    std::string out = "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) out += ", ";
        out += type_name(arena, arguments[i].type);
    }
    return out + ")";
}

CallError arity_error(BuiltinFunction function, std::size_t expected, std::size_t given) {
    // Picks singular or plural words, so expected 1 and given 2 reads "expects 1 argument, but 2
    // were given"; no argument index is attached to the error.
    return CallError{fmt::format("'{}' expects {} argument{}, but {} {} given", builtin_name(function), expected,
                                 expected == 1 ? "" : "s", given, given == 1 ? "was" : "were"),
                     std::nullopt};
}

CallError argument_error(BuiltinFunction function, std::size_t index, std::string_view what) {
    // The index is zero-based but the message counts from one, so index 0 reads "argument 1"; the
    // zero-based index is kept in the error.
    return CallError{fmt::format("argument {} of '{}' {}", index + 1, builtin_name(function), what), index};
}

CallError no_overload_error(const TypeArena& arena, BuiltinFunction function,
                            std::span<const CallArgument> arguments, std::optional<std::size_t> argument) {
    std::string message =
        fmt::format("no overload of '{}' matches the arguments {}", builtin_name(function), argument_list(arena, arguments));
    // An index past the end adds no detail to the text but is still stored in the returned error.
    if (argument && *argument < arguments.size()) {
        message += fmt::format(": argument {} of type '{}' is not accepted", *argument + 1,
                               type_name(arena, arguments[*argument].type));
    }
    return CallError{std::move(message), argument};
}

std::optional<std::int64_t> integer_value(const ConstantValue& value) {
    // Only a scalar whose value holds the int64 alternative counts; a vector, a bool or a float
    // scalar yields nothing.
    if (auto* i = std::get_if<std::int64_t>(&value.scalar); i && value.components.empty()) return *i;
    return std::nullopt;
}

void apply_info(ResolvedCall& call) {
    const BuiltinInfo& info = builtin_info(call.function);
    // must_use is set only when the call produces a result, even if the function's info asks for
    // it.
    call.must_use = info.must_use && call.result.has_value();
    call.stages = info.stages;
    call.call_site = info.call_site;
    // The OR keeps a non-uniform result already set by the family resolver instead of overwriting
    // it with the function's default.
    call.result_non_uniform = call.result_non_uniform || info.result_non_uniform;
    if (info.uniform_argument) {
        call.uniform_argument = *info.uniform_argument;
        call.uniform_argument_rule = info.call_site;
    }
}

}  // namespace trovik::wgsl::builtins::detail
