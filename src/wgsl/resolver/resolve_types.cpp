// Type specifiers: predeclared types with their template arguments, structs
// and aliases.

#include <fmt/format.h>

#include "wgsl/layout.h"
#include "wgsl/resolver/predeclared.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {
namespace {

// Only these five names are scalar types. Any other name yields nullopt.
std::optional<Scalar> scalar_named(std::string_view name) {
    if (name == "bool") return kBool;
    if (name == "i32") return kI32;
    if (name == "u32") return kU32;
    if (name == "f32") return kF32;
    if (name == "f16") return kF16;
    return std::nullopt;
}

// Maps the one-letter suffix of the shorthand vector names, so "vec3f" takes 'f' and gives f32.
std::optional<Scalar> suffix_scalar(char c) {
    switch (c) {
        case 'i': return kI32;
        case 'u': return kU32;
        case 'f': return kF32;
        case 'h': return kF16;
        default: return std::nullopt;
    }
}

// One row of the texture table: the predeclared name and the dimension and class it produces.
struct TextureName {
    std::string_view name;
    TextureDimension dimension;
    TextureClass texture_class;
};

// predeclared_type scans this table from the top and stops at the first row whose name matches
// exactly.
constexpr TextureName kTextures[] = {
    {"texture_1d", TextureDimension::D1, TextureClass::Sampled},
    {"texture_2d", TextureDimension::D2, TextureClass::Sampled},
    {"texture_2d_array", TextureDimension::D2Array, TextureClass::Sampled},
    {"texture_3d", TextureDimension::D3, TextureClass::Sampled},
    {"texture_cube", TextureDimension::Cube, TextureClass::Sampled},
    {"texture_cube_array", TextureDimension::CubeArray, TextureClass::Sampled},
    {"texture_multisampled_2d", TextureDimension::D2, TextureClass::Multisampled},
    {"texture_depth_2d", TextureDimension::D2, TextureClass::Depth},
    {"texture_depth_2d_array", TextureDimension::D2Array, TextureClass::Depth},
    {"texture_depth_cube", TextureDimension::Cube, TextureClass::Depth},
    {"texture_depth_cube_array", TextureDimension::CubeArray, TextureClass::Depth},
    {"texture_depth_multisampled_2d", TextureDimension::D2, TextureClass::DepthMultisampled},
    {"texture_storage_1d", TextureDimension::D1, TextureClass::Storage},
    {"texture_storage_2d", TextureDimension::D2, TextureClass::Storage},
    {"texture_storage_2d_array", TextureDimension::D2Array, TextureClass::Storage},
    {"texture_storage_3d", TextureDimension::D3, TextureClass::Storage},
    {"texture_external", TextureDimension::D2, TextureClass::External},
};

}  // namespace

// Only a plain identifier with no template list is accepted. Its text is returned unchecked, so
// callers must validate it as a space, access mode or texel format. Recording an Enumerant
// resolution marks the identifier as handled.
std::optional<std::string_view> Resolver::enumerant_argument(ExprId id) {
    const Expression& e = tree_.expr(id);
    auto* ident = std::get_if<IdentExpr>(&e.node);
    if (!ident || tree_.ident(ident->ident).has_template_list()) {
        fail(e.span, "expected a name");
        return std::nullopt;
    }
    set_resolution(ident->ident, Resolution{ResolutionKind::Enumerant, 0, 0});
    return tree_.text(tree_.ident(ident->ident).name);
}

// The argument must be an identifier expression. Its own template list is resolved through
// resolve_type, which is how nested forms such as array<vec3<f32>, 4> work.
std::optional<TypeHandle> Resolver::type_argument(ExprId id) {
    const Expression& e = tree_.expr(id);
    auto* ident = std::get_if<IdentExpr>(&e.node);
    if (!ident) {
        fail(e.span, "expected a type");
        return std::nullopt;
    }
    return resolve_type(ident->ident);
}

// The lookup order is cached resolution, locals, globals, then predeclared types. A local name of
// the same spelling blocks any type lookup in its scope.
std::optional<TypeHandle> Resolver::resolve_type(TemplatedIdentId id) {
    const TemplatedIdent& ident = tree_.ident(id);
    // An identifier resolved as a type before names the same type again.
    if (const Resolution known = detail_->resolution(id); known.kind == ResolutionKind::PredeclaredType) {
        if (known.index != kNoType) return known.index;
    } else if (known.kind == ResolutionKind::ModuleDecl && !ident.has_template_list() &&
               global_types_[known.index] != kNoType) {
        return global_types_[known.index];
    }
    std::string_view name = tree_.text(ident.name);
    std::optional<TypeHandle> result;
    if (const LocalName* local = find_local(name)) {
        fail(ident.name.span, fmt::format("'{}' is a value, not a type", name));
        (void)local;
        return std::nullopt;
    }
    if (auto global = find_global(name)) {
        const GlobalDecl decl = tree_.decls[*global];
        // The resolution is recorded before validity is checked, so even a rejected use points at
        // the global.
        set_resolution(id, Resolution{ResolutionKind::ModuleDecl, *global, 0});
        if (!std::holds_alternative<StructDecl>(decl.node) && !std::holds_alternative<AliasDecl>(decl.node)) {
            fail(ident.name.span, fmt::format("'{}' is not a type", name));
            return std::nullopt;
        }
        if (ident.has_template_list()) {
            fail(ident.span(), fmt::format("'{}' takes no template arguments", name));
            return std::nullopt;
        }
        // ensure_global resolves the declaration on demand. If the slot is still kNoType
        // afterwards, the use is reported as coming before the type is known.
        if (!ensure_global(*global)) return std::nullopt;
        TypeHandle t = global_types_[*global];
        if (t == kNoType) {
            fail(ident.name.span, fmt::format("'{}' is used before its type is known", name));
            return std::nullopt;
        }
        result = t;
    } else {
        bool found = false;
        // found separates a name that is not a predeclared type from a known name with bad
        // arguments; for the latter, predeclared_type has already reported the error.
        result = predeclared_type(id, name, found);
        if (!result) {
            if (!found) fail(ident.name.span, fmt::format("unknown type '{}'", name));
            return std::nullopt;
        }
        set_resolution(id, Resolution{ResolutionKind::PredeclaredType, *result, 0});
    }
    return result;
}

// An integer scalar is required, and runtime values are rejected. An override-stage size is stored
// as a key with a count of 0. A const size is range-checked and returned as the count.
std::optional<std::uint32_t> Resolver::array_count(ExprId id, ArraySize& size, std::string_view what) {
    auto op = operand(id);
    if (!op) return std::nullopt;
    Span span = tree_.expr(id).span;
    auto s = op->type == kNoType ? std::nullopt : arena_.scalar_of(op->type);
    if (!s || !std::holds_alternative<ScalarType>(arena_.inner(op->type)) || !is_integer(*s)) {
        fail(span, fmt::format("{} must be an integer", what));
        return std::nullopt;
    }
    if (op->stage == EvaluationStage::Runtime) {
        fail(span, fmt::format("{} must be a const-expression or an override-expression", what));
        return std::nullopt;
    }
    if (op->stage == EvaluationStage::Override) {
        // Arrays sized by the same override are the same type; any other
        // override-expression gives a type of its own.
        ExprId inner = id;
        // Parentheses are stripped first, so both N and (N) reduce to the identifier.
        Expression e = tree_.expr(inner);
        while (auto* p = std::get_if<ParenExpr>(&e.node)) {
            inner = p->inner;
            e = tree_.expr(inner);
        }
        // The default key puts the high bit above the expression id, which makes each other
        // expression a distinct size. An identifier that resolves to a module declaration uses
        // that declaration's index instead, so array<f32, N> twice gives one type.
        std::uint32_t key = 0x80000000u | static_cast<std::uint32_t>(inner);
        if (auto* ident = std::get_if<IdentExpr>(&e.node)) {
            Resolution r = detail_->resolution(ident->ident);
            if (r.kind == ResolutionKind::ModuleDecl) key = detail_->declarations[r.index].index;
        }
        size = ArraySizeOverride{key};
        return 0;
    }
    // Only counts from 1 to 0xffffffff pass. For example, 0 and -1 fail the first test and
    // 0x100000000 fails the second.
    std::int64_t count = std::get<std::int64_t>(op->value->scalar);
    if (count <= 0) {
        fail(span, fmt::format("{} must be greater than zero", what));
        return std::nullopt;
    }
    if (count > 0xffffffffll) {
        fail(span, fmt::format("{} is too large", what));
        return std::nullopt;
    }
    size = ArraySizeConstant{static_cast<std::uint32_t>(count)};
    return static_cast<std::uint32_t>(count);
}

// found is set true at the start and false only when no branch matches the name. The lambdas
// report their own error and return false.
std::optional<TypeHandle> Resolver::predeclared_type(TemplatedIdentId id, std::string_view name, bool& found) {
    const TemplatedIdent& ident = tree_.ident(id);
    auto args = tree_.list(ident.template_args);
    found = true;
    // With lo = hi = 1 the message reads "takes 1 template argument". With 2 and 3 it reads "takes
    // 2 to 3 template arguments".
    auto need_args = [&](std::size_t lo, std::size_t hi) {
        if (args.size() < lo || args.size() > hi) {
            fail(ident.span(), lo == hi ? fmt::format("'{}' takes {} template argument{}", name, lo, lo == 1 ? "" : "s")
                                      : fmt::format("'{}' takes {} to {} template arguments", name, lo, hi));
            return false;
        }
        return true;
    };
    auto no_args = [&] {
        if (ident.has_template_list()) {
            fail(ident.span(), fmt::format("'{}' takes no template arguments", name));
            return false;
        }
        return true;
    };
    auto check_f16 = [&](Scalar s) {
        if (s == kF16 && !f16_enabled_) {
            fail(ident.span(), "f16 requires 'enable f16;'");
            return false;
        }
        return true;
    };
    auto scalar_arg = [&](ExprId arg, const char* what) -> std::optional<Scalar> {
        auto t = type_argument(arg);
        if (!t) return std::nullopt;
        if (!std::holds_alternative<ScalarType>(arena_.inner(*t))) {
            fail(tree_.expr(arg).span, fmt::format("{} must be a scalar type, not '{}'", what, type_name(*t)));
            return std::nullopt;
        }
        return std::get<ScalarType>(arena_.inner(*t)).scalar;
    };

    if (auto s = scalar_named(name)) {
        if (!no_args() || !check_f16(*s)) return std::nullopt;
        return arena_.scalar(*s);
    }
    // vecN, vecN<T>, vecNi/u/f/h
    if (name.size() >= 4 && name.substr(0, 3) == "vec" && name[3] >= '2' && name[3] <= '4') {
        // The size comes from the digit, so '3' - '0' gives 3.
        auto size = static_cast<std::uint8_t>(name[3] - '0');
        if (name.size() == 4) {
            if (!need_args(1, 1)) return std::nullopt;
            auto s = scalar_arg(args[0], "a vector component");
            if (!s || !check_f16(*s)) return std::nullopt;
            return arena_.vector(size, *s);
        }
        if (name.size() == 5) {
            if (auto s = suffix_scalar(name[4])) {
                if (!no_args() || !check_f16(*s)) return std::nullopt;
                return arena_.vector(size, *s);
            }
        }
    }
    // matCxR, matCxR<T>, matCxRf/h
    if (name.size() >= 6 && name.substr(0, 3) == "mat" && name[3] >= '2' && name[3] <= '4' && name[4] == 'x' &&
        name[5] >= '2' && name[5] <= '4') {
        // The column count is character 3 and the row count is character 5, so "mat2x3f" has 2
        // columns, 3 rows and f32 components.
        auto columns = static_cast<std::uint8_t>(name[3] - '0');
        auto rows = static_cast<std::uint8_t>(name[5] - '0');
        if (name.size() == 6) {
            if (!need_args(1, 1)) return std::nullopt;
            auto s = scalar_arg(args[0], "a matrix component");
            if (!s || !check_f16(*s)) return std::nullopt;
            // The f16 check runs before the float check, so mat2x2<f16> without the extension
            // reports the extension error.
            if (!is_float(*s)) {
                fail(tree_.expr(args[0]).span, "matrix components must be f32 or f16");
                return std::nullopt;
            }
            return arena_.matrix(columns, rows, *s);
        }
        if (name.size() == 7 && (name[6] == 'f' || name[6] == 'h')) {
            Scalar s = name[6] == 'f' ? kF32 : kF16;
            if (!no_args() || !check_f16(s)) return std::nullopt;
            return arena_.matrix(columns, rows, s);
        }
    }
    if (name == "atomic") {
        if (!need_args(1, 1)) return std::nullopt;
        auto s = scalar_arg(args[0], "an atomic's type");
        if (!s) return std::nullopt;
        if (*s != kI32 && *s != kU32) {
            fail(tree_.expr(args[0]).span, "atomic types must be atomic<i32> or atomic<u32>");
            return std::nullopt;
        }
        return arena_.atomic(*s);
    }
    if (name == "array") {
        if (!need_args(1, 2)) return std::nullopt;
        auto element = type_argument(args[0]);
        if (!element) return std::nullopt;
        const TypeInner& e = arena_.inner(*element);
        // An element needs a fixed footprint: not a texture, sampler, pointer or buffer, not a
        // runtime-sized array, and not a struct whose last member is a runtime-sized array.
        bool fixed = !std::holds_alternative<TextureType>(e) && !std::holds_alternative<SamplerType>(e) &&
                     !std::holds_alternative<PointerType>(e) && !std::holds_alternative<BufferType>(e);
        if (auto* a = std::get_if<ArrayType>(&e)) fixed = !std::holds_alternative<ArraySizeRuntime>(a->size);
        if (auto* st = std::get_if<StructType>(&e)) {
            if (!st->members.empty()) {
                const TypeInner& last = arena_.inner(st->members.back().type);
                if (auto* a = std::get_if<ArrayType>(&last))
                    fixed = !std::holds_alternative<ArraySizeRuntime>(a->size);
            }
        }
        if (!fixed) {
            fail(tree_.expr(args[0]).span,
                 fmt::format("'{}' cannot be an array element type", type_name(*element)));
            return std::nullopt;
        }
        // With a single argument the array is runtime-sized.
        if (args.size() == 1) return arena_.array(*element, ArraySizeRuntime{});
        ArraySize size;
        auto count = array_count(args[1], size);
        if (!count) return std::nullopt;
        if (std::holds_alternative<ArraySizeConstant>(size)) {
            TypeLayout l = layout_of(arena_.types(), *element);
            // Stride times count must fit in 32 bits. For example, size 12 and align 16 give a
            // stride of 16, so a count of 0x10000000 reaches 0x100000000 and is rejected.
            // Override-sized arrays skip this check.
            if (static_cast<std::uint64_t>(round_up(l.align, l.size)) * *count > 0xffffffffull) {
                fail(tree_.expr(args[1]).span, "array is too large");
                return std::nullopt;
            }
        }
        return arena_.array(*element, size);
    }
    if (name == "ptr") {
        if (!need_args(2, 3)) return std::nullopt;
        auto space_name = enumerant_argument(args[0]);
        if (!space_name) return std::nullopt;
        auto space = address_space_named(*space_name);
        if (!space) {
            fail(tree_.expr(args[0]).span, fmt::format("unknown address space '{}'", *space_name));
            return std::nullopt;
        }
        auto store = type_argument(args[1]);
        if (!store) return std::nullopt;
        const TypeInner& s = arena_.inner(*store);
        if (std::holds_alternative<PointerType>(s) || std::holds_alternative<TextureType>(s) ||
            std::holds_alternative<SamplerType>(s)) {
            fail(tree_.expr(args[1]).span, fmt::format("'{}' cannot be a pointer's store type", type_name(*store)));
            return std::nullopt;
        }
        // Without a third argument the access mode is the address space's default. An explicit
        // mode is allowed only for storage.
        AccessMode access = default_access(*space);
        if (args.size() == 3) {
            auto mode_name = enumerant_argument(args[2]);
            if (!mode_name) return std::nullopt;
            auto mode = access_mode_named(*mode_name);
            if (!mode) {
                fail(tree_.expr(args[2]).span, fmt::format("unknown access mode '{}'", *mode_name));
                return std::nullopt;
            }
            if (*space != AddressSpace::Storage) {
                fail(tree_.expr(args[2]).span,
                     fmt::format("an access mode may only be given for pointers into the storage address space, "
                                 "not '{}'",
                                 *space_name));
                return std::nullopt;
            }
            access = *mode;
        }
        return arena_.pointer(*store, *space, access);
    }
    if (name == "buffer") {
        // A bare "buffer" is runtime-sized. With a template list, exactly one size argument is
        // required.
        if (!ident.has_template_list()) return arena_.buffer(ArraySizeRuntime{});
        if (!need_args(1, 1)) return std::nullopt;
        ArraySize size;
        auto bytes = array_count(args[0], size, "a buffer's size");
        if (!bytes) return std::nullopt;
        // Every host-shareable type has a size that is a multiple of 4 bytes,
        // or of 2 when f16 is enabled.
        const std::uint32_t granule = f16_enabled_ ? 2 : 4;
        // Only const sizes are checked. buffer<6> fails without f16 because 6 % 4 = 2, and passes
        // with f16 because 6 % 2 = 0.
        if (std::holds_alternative<ArraySizeConstant>(size) && *bytes % granule != 0) {
            fail(tree_.expr(args[0]).span,
                 fmt::format("a buffer's size must be a multiple of {} bytes, not {}", granule, *bytes));
            return std::nullopt;
        }
        return arena_.buffer(size);
    }
    if (name == "sampler" || name == "sampler_comparison") {
        if (!no_args()) return std::nullopt;
        return arena_.sampler(name == "sampler_comparison");
    }
    for (const TextureName& t : kTextures) {
        if (t.name != name) continue;
        TextureType texture;
        texture.dimension = t.dimension;
        texture.texture_class = t.texture_class;
        // Sampled and multisampled textures take one scalar argument, which must be f32, i32 or
        // u32. Storage textures take a texel format and an access mode. Every other class takes no
        // arguments.
        switch (t.texture_class) {
            case TextureClass::Sampled:
            case TextureClass::Multisampled: {
                if (!need_args(1, 1)) return std::nullopt;
                auto s = scalar_arg(args[0], "a texture's sampled type");
                if (!s) return std::nullopt;
                if (*s != kF32 && *s != kI32 && *s != kU32) {
                    fail(tree_.expr(args[0]).span, "a texture's sampled type must be f32, i32 or u32");
                    return std::nullopt;
                }
                texture.sampled = *s;
                break;
            }
            case TextureClass::Storage: {
                if (!need_args(2, 2)) return std::nullopt;
                auto format = enumerant_argument(args[0]);
                if (!format) return std::nullopt;
                if (!is_texel_format(*format)) {
                    fail(tree_.expr(args[0]).span, fmt::format("unknown texel format '{}'", *format));
                    return std::nullopt;
                }
                auto mode_name = enumerant_argument(args[1]);
                if (!mode_name) return std::nullopt;
                auto mode = access_mode_named(*mode_name);
                if (!mode) {
                    fail(tree_.expr(args[1]).span, fmt::format("unknown access mode '{}'", *mode_name));
                    return std::nullopt;
                }
                texture.texel_format = std::string(*format);
                texture.access = *mode;
                // The component type that loads and stores use.
                if (format->ends_with("uint"))
                    texture.sampled = kU32;
                else if (format->ends_with("sint"))
                    texture.sampled = kI32;
                else
                    texture.sampled = kF32;
                break;
            }
            default:
                if (!no_args()) return std::nullopt;
                break;
        }
        return arena_.texture(std::move(texture));
    }
    // Reaching here with found false makes resolve_type report the name as an unknown type.
    found = false;
    return std::nullopt;
}

}  // namespace trovik::wgsl
