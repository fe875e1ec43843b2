// The buffer view built-ins: bufferView<T> and bufferArrayView<T>, which
// reinterpret the bytes of a buffer as a host-shareable type, and
// bufferLength. Offsets and sizes given as const-expressions are checked
// against the buffer's size and the type's alignment and stride here; the
// layout rules of the address space for T are left to the validator.

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"
#include "wgsl/layout.h"

namespace trovik::wgsl::builtins::detail {
namespace {

using enum BuiltinFunction;

// Decides recursively whether a view target type is allowed: scalars, vectors and matrices of a
// concrete non-bool scalar, arrays of such elements unless their size is an override expression,
// and structs whose members all pass. Any other type yields false.
bool host_shareable(const TypeArena& arena, TypeHandle t) {
    const TypeInner& i = arena.inner(t);
    auto numeric = [](Scalar s) { return !is_abstract(s) && s.kind != ScalarKind::Bool; };
    if (const auto* s = std::get_if<ScalarType>(&i)) return numeric(s->scalar);
    if (const auto* v = std::get_if<VectorType>(&i)) return numeric(v->scalar);
    if (const auto* m = std::get_if<MatrixType>(&i)) return numeric(m->scalar);
    // Runtime-sized and constant-sized arrays both pass here; the element type decides.
    if (const auto* a = std::get_if<ArrayType>(&i))
        return !std::holds_alternative<ArraySizeOverride>(a->size) && host_shareable(arena, a->element);
    if (const auto* s = std::get_if<StructType>(&i)) {
        // A struct with no members passes, since the loop finds nothing to reject.
        for (const StructMember& m : s->members)
            if (!host_shareable(arena, m.type)) return false;
        return true;
    }
    return false;  // atomics are host-shareable, but not allowed here
}

// Gives the array type only when t is a runtime-sized array; fixed or override-sized arrays and
// all other types give nullptr.
const ArrayType* runtime_array(const TypeArena& arena, TypeHandle t) {
    const auto* a = std::get_if<ArrayType>(&arena.inner(t));
    return a && std::holds_alternative<ArraySizeRuntime>(a->size) ? a : nullptr;
}

// The shape of T that the offset and size rules read.
struct ViewLayout {
    std::uint32_t align = 1;
    std::uint32_t min_size = 0;            // the bytes T needs at least (one element of a runtime array)
    bool fixed_footprint = true;           // no runtime-sized array
    std::uint32_t array_offset = 0;        // where the runtime-sized array starts
    std::uint32_t stride = 0;              // its element stride
};

// Starts from the alignment and size that layout_of reports for T, then looks for a runtime-sized
// array either as T itself (array_offset stays 0) or as T's last struct member; no other member is
// inspected. When one is found, min_size becomes the bytes before the array plus one element, so a
// struct whose last member sits at offset 16 with stride 4 gets min_size 20.
ViewLayout view_layout(const TypeArena& arena, TypeHandle t) {
    ViewLayout v;
    TypeLayout l = layout_of(arena.types(), t);
    v.align = l.align;
    v.min_size = l.size;
    const ArrayType* tail = runtime_array(arena, t);
    if (!tail) {
        // A memberless struct is skipped so back() is never called on an empty member list.
        if (const auto* s = std::get_if<StructType>(&arena.inner(t)); s && !s->members.empty()) {
            tail = runtime_array(arena, s->members.back().type);
            if (tail) v.array_offset = s->members.back().offset;
        }
    }
    if (tail) {
        v.fixed_footprint = false;
        v.stride = tail->stride;
        v.min_size = v.array_offset + v.stride;
    }
    return v;
}

// An offset or size argument: i32 or u32 (an abstract integer becomes
// i32). Checks a constant value against the parameter's range and gives it.
std::expected<std::optional<std::int64_t>, CallError> byte_count(TypeArena& arena, BuiltinFunction f,
                                                                 std::span<const CallArgument> args, std::size_t i,
                                                                 std::string_view what, ResolvedCall& call) {
    const auto* s = std::get_if<ScalarType>(&arena.inner(args[i].type));
    if (!s || !is_integer(s->scalar)) {
        return std::unexpected(argument_error(
            f, i, fmt::format("('{}') must be i32 or u32, found '{}'", what, type_name(arena, args[i].type))));
    }
    // The parameter type is appended before any value check, so this must be called in argument
    // order to keep parameters aligned with arguments.
    const Scalar parameter = s->scalar == kAbstractInt ? kI32 : s->scalar;
    call.parameters.push_back(arena.scalar(parameter));
    // A run-time argument has no value, so no range rule applies and an empty optional is returned
    // as success.
    if (!args[i].value) return std::optional<std::int64_t>{};
    std::optional<std::int64_t> v = integer_value(*args[i].value);
    if (!v) return std::optional<std::int64_t>{};
    if (*v < 0) return std::unexpected(argument_error(f, i, fmt::format("('{}') is {}, less than 0", what, *v)));
    // Only the i32 bound is tested; an abstract integer such as 2147483648 becomes i32 above and
    // is rejected here.
    if (parameter == kI32 && *v > 0x7fffffff)
        return std::unexpected(argument_error(f, i, fmt::format("('{}') {} does not fit in i32", what, *v)));
    return v;
}

// Checks, in order, the argument count, that T is host-shareable, that a bufferArrayView target
// has a runtime-sized tail, the offset and size types, and then the constant offset and size
// against the buffer's constant byte count, T's alignment and the array stride; the first failing
// rule is the error. Parameters end up as the pointer type, then the offset type, then for
// bufferArrayView the size type.
std::expected<ResolvedCall, CallError> resolve_view(TypeArena& arena, BuiltinFunction f, TypeHandle target,
                                                    std::span<const CallArgument> args, const PointerType& ptr,
                                                    const BufferType& buffer) {
    const bool array_view = f == BufferArrayView;
    const std::size_t expected = array_view ? 3 : 2;
    if (args.size() != expected) return std::unexpected(arity_error(f, expected, args.size()));
    const std::string target_name = type_name(arena, target);
    if (!host_shareable(arena, target)) {
        return std::unexpected(CallError{
            fmt::format("'{}' cannot view a buffer as '{}': the type must be host-shareable and hold no atomic",
                        builtin_name(f), target_name),
            std::nullopt});
    }
    const ViewLayout view = view_layout(arena, target);
    // bufferView also accepts a T with a runtime-sized tail; only bufferArrayView rejects a fixed
    // footprint.
    if (array_view && view.fixed_footprint) {
        return std::unexpected(CallError{
            fmt::format("'bufferArrayView' needs a runtime-sized array or a struct that ends in one, not '{}'",
                        target_name),
            std::nullopt});
    }
    ResolvedCall call;
    call.function = f;
    call.parameters.push_back(args[0].type);
    auto offset = byte_count(arena, f, args, 1, "offset", call);
    if (!offset) return std::unexpected(offset.error());
    std::optional<std::int64_t> size;
    if (array_view) {
        auto s = byte_count(arena, f, args, 2, "size", call);
        if (!s) return std::unexpected(s.error());
        // size stays empty for bufferView and whenever the size argument is not a
        // const-expression, which disables every size rule below.
        size = *s;
    }
    // A buffer whose size is not a constant gives nullptr, so every check against its byte count
    // is skipped.
    const auto* fixed = std::get_if<ArraySizeConstant>(&buffer.size);
    const std::string buffer_name = type_name(arena, ptr.base);
    if (fixed && view.min_size > fixed->count) {
        return std::unexpected(CallError{fmt::format("'{}' cannot view '{}' as '{}', which needs at least {} bytes",
                                                     builtin_name(f), buffer_name, target_name, view.min_size),
                                         std::nullopt});
    }
    if (size && view.min_size > *size) {
        return std::unexpected(argument_error(
            f, 2, fmt::format("('size') is {}, less than the {} bytes that '{}' needs", *size, view.min_size,
                              target_name)));
    }
    if (fixed && size && *size > fixed->count) {
        return std::unexpected(argument_error(
            f, 2, fmt::format("('size') {} is larger than '{}'", *size, buffer_name)));
    }
    // For bufferArrayView the end is offset plus the constant size (offset alone if the size is
    // not constant); for bufferView it is offset plus min_size, so offset 8 with min_size 16 in a
    // 16-byte buffer ends at 24 and fails.
    if (fixed && *offset) {
        const std::int64_t end = **offset + (array_view ? size.value_or(0) : view.min_size);
        if (end > fixed->count) {
            return std::unexpected(argument_error(
                f, 1, fmt::format("('offset') {} puts the view's end at byte {}, past the end of '{}'", **offset, end,
                                  buffer_name)));
        }
    }
    // Alignment is checked even when the buffer size is not constant; a run-time offset skips it.
    if (*offset && **offset % view.align != 0) {
        return std::unexpected(argument_error(
            f, 1, fmt::format("('offset') {} is not a multiple of {}, the alignment of '{}'", **offset, view.align,
                              target_name)));
    }
    // The min_size check above guarantees size is at least array_offset plus stride, so the
    // subtraction is not negative; with array_offset 16 and stride 4, size 28 passes and size 30
    // leaves 14 bytes and fails.
    if (size && view.stride != 0 && (*size - view.array_offset) % view.stride != 0) {
        return std::unexpected(argument_error(
            f, 2, fmt::format("('size') {} does not hold a whole number of {}-byte array elements{}", *size,
                              view.stride,
                              view.array_offset ? fmt::format(" after the first {} bytes", view.array_offset)
                                                : std::string())));
    }
    call.result = arena.pointer(target, ptr.space, ptr.access);
    return call;
}

}  // namespace

// Validates the first argument, a pointer to a buffer, for all three functions and hands the views
// to resolve_view. A template argument given to bufferLength is not examined here because
// resolve_builtin_call rejects it beforehand.
std::expected<ResolvedCall, CallError> resolve_buffer_call(TypeArena& arena, BuiltinFunction function,
                                                           std::span<const TypeHandle> template_arguments,
                                                           std::span<const CallArgument> arguments) {
    const bool view = function != BufferLength;
    if (view && template_arguments.size() != 1) {
        return std::unexpected(CallError{
            fmt::format("'{0}' needs the type to view as its one template argument ('{0}<T>')", builtin_name(function)),
            std::nullopt});
    }
    if (!view && arguments.size() != 1) return std::unexpected(arity_error(function, 1, arguments.size()));
    // Reached only by a view called with no arguments; it reports the view's full arity before
    // arguments[0] would be read, and resolve_view checks all other counts.
    if (arguments.empty()) return std::unexpected(arity_error(function, function == BufferArrayView ? 3 : 2, 0));
    const auto* ptr = std::get_if<PointerType>(&arena.inner(arguments[0].type));
    const auto* buffer = ptr ? std::get_if<BufferType>(&arena.inner(ptr->base)) : nullptr;
    if (!buffer || (ptr->space != AddressSpace::Storage && ptr->space != AddressSpace::Uniform &&
                    ptr->space != AddressSpace::WorkGroup)) {
        return std::unexpected(argument_error(
            function, 0,
            fmt::format("must be a pointer to a buffer in the storage, uniform or workgroup address space, found '{}'",
                        type_name(arena, arguments[0].type))));
    }
    if (view) return resolve_view(arena, function, template_arguments[0], arguments, *ptr, *buffer);
    ResolvedCall call;
    call.function = function;
    call.parameters.push_back(arguments[0].type);
    // bufferLength gives u32 and keeps the pointer type as its only parameter.
    call.result = arena.scalar(kU32);
    return call;
}

}  // namespace trovik::wgsl::builtins::detail
