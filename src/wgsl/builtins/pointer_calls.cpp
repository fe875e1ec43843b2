// Built-in functions that take a pointer: the atomic functions, arrayLength
// and workgroupUniformLoad.

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"
#include "wgsl/builtins/result_structs.h"

namespace trovik::wgsl::builtins::detail {
namespace {

using enum BuiltinFunction;

// The spelling of an address space used in error messages.
std::string_view space_name(AddressSpace space) {
    switch (space) {
    case AddressSpace::Function: return "function";
    case AddressSpace::Private: return "private";
    case AddressSpace::WorkGroup: return "workgroup";
    case AddressSpace::Uniform: return "uniform";
    case AddressSpace::Storage: return "storage";
    case AddressSpace::Handle: return "handle";
    case AddressSpace::Immediate: return "immediate";
    case AddressSpace::TaskPayload: return "task_payload";
    }
    // Reached only for a value outside the listed enumerators.
    return "function";
}

// The number of value arguments after the pointer: atomicLoad takes none,
// atomicCompareExchangeWeak two, and every other atomic function one.
std::size_t value_count(BuiltinFunction f) {
    switch (f) {
    case AtomicLoad: return 0;
    case AtomicCompareExchangeWeak: return 2;
    default: return 1;
    }
}

// Checks run in a fixed order: argument count, pointer, atomic pointee, address space, access
// mode, then value types. The first failure is returned, so a non-pointer argument is reported
// before a wrong address space.
std::expected<ResolvedCall, CallError> resolve_atomic(TypeArena& arena, BuiltinFunction f,
                                                      std::span<const CallArgument> args) {
    const std::size_t expected = 1 + value_count(f);
    if (args.size() != expected) return std::unexpected(arity_error(f, expected, args.size()));
    const auto* ptr = std::get_if<PointerType>(&arena.inner(args[0].type));
    if (!ptr) {
        return std::unexpected(argument_error(
            f, 0, fmt::format("must be a pointer to an atomic (take its address with '&'), found '{}'",
                              type_name(arena, args[0].type))));
    }
    const auto* atomic = std::get_if<AtomicType>(&arena.inner(ptr->base));
    if (!atomic) {
        return std::unexpected(argument_error(
            f, 0, fmt::format("must be a pointer to an atomic, found '{}'", type_name(arena, args[0].type))));
    }
    if (ptr->space != AddressSpace::Storage && ptr->space != AddressSpace::WorkGroup) {
        return std::unexpected(argument_error(
            f, 0, fmt::format("must point into the storage or workgroup address space, not '{}'",
                              space_name(ptr->space))));
    }
    if (ptr->access != AccessMode::ReadWrite) {
        return std::unexpected(argument_error(f, 0, "must point to read_write memory"));
    }
    ResolvedCall call;
    call.function = f;
    // The pointer parameter keeps the argument's own type, including its address space and access
    // mode.
    call.parameters.push_back(args[0].type);
    const SimpleType value = SimpleType::scalar_of(atomic->scalar);
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Each value argument must convert to the atomic's scalar. The parameter recorded is that
        // scalar, not the argument's type.
        if (!rank_to(arena, args[i].type, value)) {
            return std::unexpected(argument_error(
                f, i, fmt::format("must be of type '{}', found '{}'", debug_scalar(atomic->scalar),
                                  type_name(arena, args[i].type))));
        }
        call.parameters.push_back(arena.scalar(atomic->scalar));
    }
    // The result is a dedicated struct for compare-exchange, nothing for atomicStore, and the
    // atomic's scalar for every other function.
    if (f == AtomicCompareExchangeWeak) {
        call.result = atomic_compare_exchange_result(arena, atomic->scalar);
    } else if (f != AtomicStore) {
        call.result = arena.scalar(atomic->scalar);
    }
    return call;
}

std::expected<ResolvedCall, CallError> resolve_array_length(TypeArena& arena, std::span<const CallArgument> args) {
    if (args.size() != 1) return std::unexpected(arity_error(ArrayLength, 1, args.size()));
    const auto* ptr = std::get_if<PointerType>(&arena.inner(args[0].type));
    // array is null when the argument is not a pointer or its pointee is not an array. The
    // condition below rejects that before ptr is read again.
    const auto* array = ptr ? std::get_if<ArrayType>(&arena.inner(ptr->base)) : nullptr;
    // Pointers to runtime-sized arrays in the uniform and workgroup spaces
    // come only from the buffer view built-ins.
    if (!array || !std::holds_alternative<ArraySizeRuntime>(array->size) ||
        (ptr->space != AddressSpace::Storage && ptr->space != AddressSpace::Uniform &&
         ptr->space != AddressSpace::WorkGroup)) {
        return std::unexpected(argument_error(
            ArrayLength, 0,
            fmt::format("must be a pointer to a runtime-sized array in the storage address space, found '{}'",
                        type_name(arena, args[0].type))));
    }
    ResolvedCall call;
    call.function = ArrayLength;
    call.parameters.push_back(args[0].type);
    // The result is u32 whatever the element type is.
    call.result = arena.scalar(kU32);
    return call;
}

std::expected<ResolvedCall, CallError> resolve_workgroup_uniform_load(TypeArena& arena,
                                                                      std::span<const CallArgument> args) {
    if (args.size() != 1) return std::unexpected(arity_error(WorkgroupUniformLoad, 1, args.size()));
    const auto* ptr = std::get_if<PointerType>(&arena.inner(args[0].type));
    // Only the address space is checked here, so the pointee may be of any type.
    if (!ptr || ptr->space != AddressSpace::WorkGroup) {
        return std::unexpected(argument_error(
            WorkgroupUniformLoad, 0,
            fmt::format("must be a pointer into the workgroup address space, found '{}'",
                        type_name(arena, args[0].type))));
    }
    ResolvedCall call;
    call.function = WorkgroupUniformLoad;
    call.parameters.push_back(args[0].type);
    // An atomic pointee yields its plain scalar; any other pointee type is returned as it is.
    if (const auto* atomic = std::get_if<AtomicType>(&arena.inner(ptr->base))) {
        call.result = arena.scalar(atomic->scalar);
    } else {
        call.result = ptr->base;
    }
    return call;
}

}  // namespace

// Every function other than arrayLength and workgroupUniformLoad goes to the atomic path, which
// checks the argument count against value_count.
std::expected<ResolvedCall, CallError> resolve_pointer_call(TypeArena& arena, BuiltinFunction function,
                                                            std::span<const CallArgument> arguments) {
    if (function == ArrayLength) return resolve_array_length(arena, arguments);
    if (function == WorkgroupUniformLoad) return resolve_workgroup_uniform_load(arena, arguments);
    return resolve_atomic(arena, function, arguments);
}

}  // namespace trovik::wgsl::builtins::detail
