#include "wgsl/builtins/builtin_call.h"

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"

namespace trovik::wgsl::builtins {
namespace {

using enum BuiltinFunction;

bool in(BuiltinFunction f, BuiltinFunction first, BuiltinFunction last) { return f >= first && f <= last; }

// Subgroup and quad invocation ids and shuffle distances given as
// const-expressions must select an invocation that can exist.
std::optional<CallError> check_subgroup_ids(BuiltinFunction f, std::span<const CallArgument> args) {
    if (args.size() != 2) return std::nullopt;
    const bool required_const = f == SubgroupBroadcast || f == QuadBroadcast;
    const std::int64_t limit = f == QuadBroadcast ? 4 : 128;
    if (f != SubgroupBroadcast && f != QuadBroadcast && f != SubgroupShuffle && f != SubgroupShuffleDown &&
        f != SubgroupShuffleUp && f != SubgroupShuffleXor)
        return std::nullopt;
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

}  // namespace

std::expected<ResolvedCall, CallError> resolve_builtin_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const TypeHandle> template_arguments,
                                                            std::span<const CallArgument> arguments,
                                                            const CallOptions& options) {
    const BuiltinInfo& info = builtin_info(function);
    if (!info.extension.empty() && info.extension == "subgroups" && !options.subgroups_enabled) {
        return std::unexpected(CallError{
            fmt::format("'{}' requires the '{}' extension ('enable {};')", info.name, info.extension, info.extension),
            std::nullopt});
    }
    if (function == Bitcast) {
        if (template_arguments.size() != 1) {
            return std::unexpected(CallError{"'bitcast' needs the target type as its one template argument ('bitcast<T>')",
                                             std::nullopt});
        }
    } else if (!template_arguments.empty()) {
        return std::unexpected(CallError{fmt::format("'{}' takes no template arguments", info.name), std::nullopt});
    }

    std::expected<ResolvedCall, CallError> call;
    if (function == Bitcast) {
        call = detail::resolve_bitcast(arena, template_arguments[0], arguments);
    } else if (in(function, TextureDimensions, TextureStore)) {
        call = detail::resolve_texture_call(arena, function, arguments);
    } else if (function == ArrayLength || function == WorkgroupUniformLoad ||
               in(function, AtomicLoad, AtomicCompareExchangeWeak)) {
        call = detail::resolve_pointer_call(arena, function, arguments);
    } else {
        call = detail::resolve_table_call(arena, function, arguments);
    }
    if (!call) return call;
    if (std::optional<CallError> e = check_subgroup_ids(function, arguments)) return std::unexpected(*e);

    detail::apply_info(*call);
    bool all_const = true;
    for (const CallArgument& a : arguments) all_const = all_const && a.value != nullptr;
    call->const_evaluable = info.const_evaluable && all_const;
    if (function == SubgroupShuffleDown || function == SubgroupShuffleUp || function == SubgroupShuffleXor) {
        call->uniform_argument = 1;
        call->uniform_argument_rule = CallSiteUniformity::Subgroup;
    }
    return call;
}

}  // namespace trovik::wgsl::builtins
