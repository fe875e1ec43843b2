#pragma once
// Type checking and constant evaluation of calls to WGSL built-in functions.
//
// How to call (from the resolver, for each call expression whose callee is a
// built-in function name, see find_builtin_function):
//
//   1. Resolve the arguments first. For each one pass a CallArgument with its
//      value type (apply the load rule to references first; pointers stay
//      pointers) and, when the argument is a const-expression, a pointer to
//      its constant value. Pass the call's template arguments (only
//      `bitcast<T>`, `bufferView<T>` and `bufferArrayView<T>` take one) as
//      type handles.
//   2. resolve_builtin_call() picks the overload the way WGSL overload
//      resolution does (abstract arguments convert automatically; the
//      candidate with the lowest conversion ranks wins) and returns the
//      ResolvedCall: the result type (none for a function without result),
//      the type each argument converts to, and what the validator needs:
//      @must_use, allowed stages, uniformity requirements. A CallError names
//      the function and, where one is at fault, the argument.
//      Checks that need constant values happen here, also for calls that run
//      at run time: texture offsets in -8..7, the gather component in 0..3,
//      subgroup and quad ids, clamp bounds, smoothstep edges, extractBits and
//      insertBits ranges, ldexp exponents.
//      The validator checks the call's stage (ResolvedCall::stages, or
//      builtin_info(function).stages) against the entry points that reach it
//      and feeds call_site / result_non_uniform / uniform_argument to the
//      uniformity analysis.
//   3. When ResolvedCall::const_evaluable is true (the function is `const` and
//      every argument is a const-expression), evaluate_builtin_call() gives
//      the result value, or an error for a domain error (`sqrt(-1.0)`,
//      `log(0.0)`, ...) or a result that overflows its type; functions
//      defined by a formula (`dot`, `length`, `cross`, `refract`, ...) are
//      computed by it one operation at a time in the argument type, and an
//      intermediate value that overflows is an error as well. The argument
//      values may be of the arguments' own types; they are converted to the
//      parameter types first.
//
// Types are looked up and created in the resolver's TypeArena; result types
// (for example the `__frexp_result_f32` structure) are interned there.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/constant_value.h"
#include "wgsl/types.h"

namespace trovik::wgsl::builtins {

struct CallArgument {
    TypeHandle type = 0;                   // the argument's value type
    const ConstantValue* value = nullptr;  // its value, when it is a const-expression
};

struct CallOptions {
    bool subgroups_enabled = false;  // the module has `enable subgroups;`
};

struct ResolvedCall {
    BuiltinFunction function = BuiltinFunction::Abs;
    std::optional<TypeHandle> result;     // none for functions without a result
    std::vector<TypeHandle> parameters;   // the type each argument converts to
    bool const_evaluable = false;         // the call is a const-expression
    bool must_use = false;                // discarding the result is an error
    StageMask stages = kAllStages;        // stages from which the call is allowed
    CallSiteUniformity call_site = CallSiteUniformity::None;
    bool result_non_uniform = false;      // the result is never known to be uniform
    // An argument that must be a uniform value, and the rule that reports it
    // (workgroupUniformLoad's pointer; the delta or mask of subgroup shuffles).
    std::optional<std::size_t> uniform_argument;
    CallSiteUniformity uniform_argument_rule = CallSiteUniformity::None;
};

struct CallError {
    std::string message;
    std::optional<std::size_t> argument;  // index of the offending argument
};

std::expected<ResolvedCall, CallError> resolve_builtin_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const TypeHandle> template_arguments,
                                                            std::span<const CallArgument> arguments,
                                                            const CallOptions& options = {});

// Evaluates a call that resolve_builtin_call() marked const_evaluable.
// `arguments` are the constant values of the arguments, in order.
std::expected<ConstantValue, std::string> evaluate_builtin_call(TypeArena& arena, const ResolvedCall& call,
                                                                std::span<const ConstantValue> arguments);

}  // namespace trovik::wgsl::builtins
