/*
 * Resolves a WGSL built-in call by gating subgroup functions on the extension option and checking
 * template arguments, then sending the call to one of five resolvers chosen by the function's
 * enumerator range. Only after a resolver succeeds do the constant-argument checks run, so they
 * can read the chosen overload's result type. const_evaluable is set last, from the function's
 * table entry and whether every argument carries a value.
 */
#include "wgsl/builtins/builtin_call.h"

#include <algorithm>

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"
#include "wgsl/resolver/const_eval.h"

namespace trovik::wgsl::builtins {
namespace {

using enum BuiltinFunction;

// Inclusive range over the enumerator order of the built-in list, so a range stays correct only
// while that list keeps its order.
bool in(BuiltinFunction f, BuiltinFunction first, BuiltinFunction last) { return f >= first && f <= last; }

// Subgroup and quad invocation ids and shuffle distances given as
// const-expressions must select an invocation that can exist.
std::optional<CallError> check_subgroup_ids(BuiltinFunction f, std::span<const CallArgument> args) {
    // Calls with any other argument count pass this check untouched.
    if (args.size() != 2) return std::nullopt;
    const bool required_const = f == SubgroupBroadcast || f == QuadBroadcast;
    // quadBroadcast selects among 4 invocations and the others among 128, so quadBroadcast(x, 4)
    // reports the range 0..3.
    const std::int64_t limit = f == QuadBroadcast ? 4 : 128;
    if (f != SubgroupBroadcast && f != QuadBroadcast && f != SubgroupShuffle && f != SubgroupShuffleDown &&
        f != SubgroupShuffleUp && f != SubgroupShuffleXor)
        return std::nullopt;
    // A run-time id is an error only for the two broadcasts; shuffles accept it.
    if (!args[1].value) {
        if (required_const) return detail::argument_error(f, 1, "('id') must be a const-expression");
        return std::nullopt;
    }
    std::optional<std::int64_t> v = detail::integer_value(*args[1].value);
    if (v && (*v < 0 || *v >= limit)) {
        return detail::argument_error(f, 1, fmt::format("is {}, outside the range 0..{}", *v, limit - 1));
    }
    return std::nullopt;
}

// The components of a constant scalar or vector, as doubles.
std::vector<double> components(const ConstantValue& v) {
    std::vector<double> out;
    // A scalar has no components and contributes one element; a vector contributes one per
    // component.
    if (v.components.empty()) out.push_back(const_eval::as_double(v));
    for (const ConstantValue& c : v.components) out.push_back(const_eval::as_double(c));
    return out;
}

// Rules on the arguments that are const-expressions even when the call as a
// whole is evaluated at run time.
std::optional<CallError> check_constant_arguments(TypeArena& arena, const ResolvedCall& call,
                                                  std::span<const CallArgument> args) {
    const BuiltinFunction f = call.function;
    // Bounds are compared component by component up to the shorter list, so clamp(x, vec2(0, 5),
    // vec2(1, 2)) fails at the second component with low 5 and high 2.
    if (f == Clamp && args.size() == 3 && args[1].value && args[2].value) {
        std::vector<double> lo = components(*args[1].value), hi = components(*args[2].value);
        for (std::size_t i = 0; i < lo.size() && i < hi.size(); ++i)
            if (lo[i] > hi[i])
                return CallError{fmt::format("'clamp' has low {} greater than high {}", lo[i], hi[i]), std::nullopt};
    }
    if (f == Smoothstep && args.size() == 3 && args[0].value && args[1].value) {
        std::vector<double> e0 = components(*args[0].value), e1 = components(*args[1].value);
        for (std::size_t i = 0; i < e0.size() && i < e1.size(); ++i)
            if (e0[i] == e1[i]) return CallError{fmt::format("'smoothstep' has equal edges ({})", e0[i]), std::nullopt};
    }
    if ((f == ExtractBits || f == InsertBits) && args.size() >= 3) {
        // The offset is argument 1 of extractBits(e, offset, count) and argument 2 of
        // insertBits(e, newbits, offset, count), with count right after it.
        const std::size_t o = f == InsertBits ? 2 : 1;
        if (o + 1 < args.size() && args[o].value && args[o + 1].value) {
            const std::int64_t offset = const_eval::as_int(*args[o].value);
            const std::int64_t count = const_eval::as_int(*args[o + 1].value);
            // Bounded so that the sum cannot overflow.
            auto bounded = [](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, std::int64_t{1} << 33); };
            // Negative values clamp to 0, so offset 30 with count 4 gives 34 and fails, while
            // offset -5 with count 4 passes this check.
            if (bounded(offset) + bounded(count) > 32)
                return CallError{fmt::format("'{}': offset {} plus count {} is more than 32 bits", builtin_name(f),
                                             offset, count),
                                 std::nullopt};
        }
    }
    if (f == Ldexp && args.size() == 2 && args[1].value && call.result) {
        // The bias follows the resolved result scalar: 15 for f16, 127 for f32 or when no scalar
        // is found, 1023 otherwise. An f32 exponent of 129 exceeds 128 and fails; only the upper
        // bound is checked.
        const Scalar s = arena.scalar_of(*call.result).value_or(kF32);
        const int bias = s == kF16 ? 15 : s == kF32 ? 127 : 1023;
        for (double e : components(*args[1].value))
            if (e > bias + 1)
                return detail::argument_error(f, 1, fmt::format("is {}, larger than {}", e, bias + 1));
    }
    return std::nullopt;
}

}  // namespace

std::expected<ResolvedCall, CallError> resolve_builtin_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const TypeHandle> template_arguments,
                                                            std::span<const CallArgument> arguments,
                                                            const CallOptions& options) {
    const BuiltinInfo& info = builtin_info(function);
    // Only the subgroups extension is tested against the options here.
    if (!info.extension.empty() && info.extension == "subgroups" && !options.subgroups_enabled) {
        return std::unexpected(CallError{
            fmt::format("'{}' requires the '{}' extension ('enable {};')", info.name, info.extension, info.extension),
            std::nullopt});
    }
    const bool buffer_view = in(function, BufferView, BufferLength);
    if (function == Bitcast) {
        if (template_arguments.size() != 1) {
            return std::unexpected(CallError{"'bitcast' needs the target type as its one template argument ('bitcast<T>')",
                                             std::nullopt});
        }
    } else if (!template_arguments.empty() && function != BufferView && function != BufferArrayView) {
        return std::unexpected(CallError{fmt::format("'{}' takes no template arguments", info.name), std::nullopt});
    }

    std::expected<ResolvedCall, CallError> call;
    if (function == Bitcast) {
        call = detail::resolve_bitcast(arena, template_arguments[0], arguments);
    } else if (buffer_view) {
        call = detail::resolve_buffer_call(arena, function, template_arguments, arguments);
    } else if (in(function, TextureDimensions, TextureStore)) {
        call = detail::resolve_texture_call(arena, function, arguments);
    } else if (function == ArrayLength || function == WorkgroupUniformLoad ||
               in(function, AtomicLoad, AtomicCompareExchangeWeak)) {
        call = detail::resolve_pointer_call(arena, function, arguments);
    } else {
        call = detail::resolve_table_call(arena, function, arguments);
    }
    // A resolver's error is returned as is, before the constant-argument checks run.
    if (!call) return call;
    if (std::optional<CallError> e = check_subgroup_ids(function, arguments)) return std::unexpected(*e);
    if (std::optional<CallError> e = check_constant_arguments(arena, *call, arguments)) return std::unexpected(*e);

    detail::apply_info(*call);
    bool all_const = true;
    // A call with no arguments counts as having all constant arguments.
    for (const CallArgument& a : arguments) all_const = all_const && a.value != nullptr;
    call->const_evaluable = info.const_evaluable && all_const;
    return call;
}

}  // namespace trovik::wgsl::builtins
