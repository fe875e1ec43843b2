#pragma once
// Helpers shared by the resolvers of the built-in function families:
// simple shapes (scalar, vector, matrix) that can be matched against an
// argument without creating types, and the texts of call errors.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "wgsl/builtins/builtin_call.h"

namespace trovik::wgsl::builtins::detail {

// A scalar, vector or matrix type described by value.
struct SimpleType {
    enum class Kind : std::uint8_t { Scalar, Vector, Matrix } kind = Kind::Scalar;
    Scalar scalar;
    std::uint8_t size = 0;  // vector size, or matrix columns
    std::uint8_t rows = 0;  // matrix rows
    friend bool operator==(const SimpleType&, const SimpleType&) = default;

    static SimpleType scalar_of(Scalar s) { return {Kind::Scalar, s, 0, 0}; }
    static SimpleType vector_of(std::uint8_t n, Scalar s) { return {Kind::Vector, s, n, 0}; }
    static SimpleType matrix_of(std::uint8_t c, std::uint8_t r, Scalar s) { return {Kind::Matrix, s, c, r}; }
};

// The simple description of `handle`, when it is a scalar, vector or matrix.
std::optional<SimpleType> simple_of(const TypeArena& arena, TypeHandle handle);
// The conversion rank from `from` to `to`; nothing when infeasible.
std::optional<int> rank_to(const TypeArena& arena, TypeHandle from, const SimpleType& to);
TypeHandle intern(TypeArena& arena, const SimpleType& type);
std::string simple_text(const SimpleType& type);

// "(f32, vec2<i32>)": the argument types of a call, for messages.
std::string argument_list(const TypeArena& arena, std::span<const CallArgument> arguments);
std::string type_name(const TypeArena& arena, TypeHandle handle);

CallError arity_error(BuiltinFunction function, std::size_t expected, std::size_t given);
CallError argument_error(BuiltinFunction function, std::size_t index, std::string_view what);
// "no overload of 'f' matches the arguments (...)", pointing at `argument`
// when one argument is known to be at fault.
CallError no_overload_error(const TypeArena& arena, BuiltinFunction function,
                            std::span<const CallArgument> arguments, std::optional<std::size_t> argument);

// The integer value of a scalar constant (i32, u32 or AbstractInt).
std::optional<std::int64_t> integer_value(const ConstantValue& value);

// Fills in the properties of `call` that come from the function alone.
void apply_info(ResolvedCall& call);

// Resolution by family. Each gets the arguments of a call to a function of
// its family and returns the resolved call (properties from apply_info are
// filled in by the caller).
std::expected<ResolvedCall, CallError> resolve_table_call(TypeArena& arena, BuiltinFunction function,
                                                          std::span<const CallArgument> arguments);
std::expected<ResolvedCall, CallError> resolve_texture_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const CallArgument> arguments);
std::expected<ResolvedCall, CallError> resolve_pointer_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const CallArgument> arguments);
std::expected<ResolvedCall, CallError> resolve_buffer_call(TypeArena& arena, BuiltinFunction function,
                                                           std::span<const TypeHandle> template_arguments,
                                                           std::span<const CallArgument> arguments);
std::expected<ResolvedCall, CallError> resolve_bitcast(TypeArena& arena, TypeHandle target,
                                                       std::span<const CallArgument> arguments);

}  // namespace trovik::wgsl::builtins::detail
