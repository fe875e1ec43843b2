// The texture built-in functions. Each accepts a set of texture kinds; the
// kind fixes the remaining parameters (coordinates of the texture's
// dimension, an array index for arrayed textures, an optional constant
// offset for 2d and 3d textures) and the result type.

#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"

namespace trovik::wgsl::builtins::detail {
namespace {

using enum BuiltinFunction;
using Dim = TextureDimension;
using Class = TextureClass;

// The kinds of parameter a texture call can take; each decides how an argument is checked and
// which type the parameter records.
enum class Param : std::uint8_t {
    Texture,
    Sampler,
    ComparisonSampler,
    Coords,      // f32 coordinates, scalar or vector of `size`
    IntCoords,   // i32 or u32 coordinates, scalar or vector of `size`
    Int,         // i32 or u32: array index, level, sample index, gather component
    Float,       // f32: bias, depth reference, level
    Gradient,    // vector of f32 of `size`
    Offset,      // const-expression vector of i32 of `size`, components in -8..7
    Component,   // const-expression i32 or u32 in 0..3
    Value,       // vec4 of the storage texture's channel type
};

// One parameter of a layout: its kind, its component count and the name used in error messages.
struct ParamRule {
    Param param;
    // The component count for Coords, IntCoords, Gradient and Offset; 0 elsewhere, which shaped
    // turns into a scalar.
    std::uint8_t size = 0;
    const char* name = "";
};

// The parameters of one overload in argument order, whether an offset may follow them, and its
// result type.
struct Layout {
    std::vector<ParamRule> params;          // every parameter, the texture included
    bool optional_offset = false;      // a trailing Offset parameter may follow
    std::optional<SimpleType> result;  // none: no result
};

// The array index is a separate parameter, so D2Array gives 2; D3, Cube and CubeArray fall to the
// default and give 3.
std::uint8_t coord_size(Dim d) {
    switch (d) {
    case Dim::D1: return 1;
    case Dim::D2:
    case Dim::D2Array: return 2;
    default: return 3;
    }
}
bool arrayed(Dim d) { return d == Dim::D2Array || d == Dim::CubeArray; }
bool offsettable(Dim d) { return d == Dim::D2 || d == Dim::D2Array || d == Dim::D3; }
bool is_cube(Dim d) { return d == Dim::Cube || d == Dim::CubeArray; }
// The dimensions a depth texture can have: 2d, 2d-array, cube and cube-array.
bool depth_dim(Dim d) { return d == Dim::D2 || d == Dim::D2Array || is_cube(d); }

SimpleType vec4(Scalar s) { return SimpleType::vector_of(4, s); }

// The channel type of a storage texel format: f32 for float and normalized
// formats, i32 for sint, u32 for uint.
Scalar channel_type(const std::string& format) {
    // Any format ending in neither suffix is read as f32: "rgba8unorm" gives f32, while "r32uint"
    // gives u32.
    if (format.ends_with("uint")) return kU32;
    if (format.ends_with("sint")) return kI32;
    return kF32;
}

// The parameters for sampling `t` (coords, then array index when arrayed).
void push_coords(Layout& l, const TextureType& t) {
    l.params.push_back({Param::Coords, coord_size(t.dimension), "coords"});
    if (arrayed(t.dimension)) l.params.push_back({Param::Int, 0, "array_index"});
}

// Gives the parameter list and result of `f` on texture `t`, or nullopt when `t` is not accepted.
// The rules are chosen first by function, then by texture class and dimension. Only the texture's
// own parameters are listed; the optional textureDimensions level and the optional offset are
// added by the caller.
std::optional<Layout> layout_for(BuiltinFunction f, const TextureType& t, bool gather_component) {
    Layout l;
    const Dim d = t.dimension;
    const bool sampled_f32 = t.texture_class == Class::Sampled && t.sampled == kF32;
    const bool depth = t.texture_class == Class::Depth;
    // The component comes before the texture so that each rule's index matches its argument's
    // index.
    if (gather_component) l.params.push_back({Param::Component, 0, "component"});
    l.params.push_back({Param::Texture, 0, "t"});
    switch (f) {
    case TextureSample:
    case TextureSampleBias:
    case TextureSampleGrad:
    case TextureSampleLevel: {
        // Sampled f32 textures take all four forms; depth textures take only Sample and
        // SampleLevel, and only in a depth dimension.
        if (!(sampled_f32 || (depth && depth_dim(d) && f != TextureSampleBias && f != TextureSampleGrad))) return std::nullopt;
        // A 1d texture has no bias or gradient form.
        if (d == Dim::D1 && (f == TextureSampleBias || f == TextureSampleGrad)) return std::nullopt;
        l.params.push_back({Param::Sampler, 0, "s"});
        push_coords(l, t);
        if (f == TextureSampleBias) l.params.push_back({Param::Float, 0, "bias"});
        if (f == TextureSampleGrad) {
            l.params.push_back({Param::Gradient, coord_size(d), "ddx"});
            l.params.push_back({Param::Gradient, coord_size(d), "ddy"});
        }
        // For a depth texture the level is an integer; for a sampled texture it is f32.
        if (f == TextureSampleLevel) l.params.push_back({depth ? Param::Int : Param::Float, 0, "level"});
        // Cube textures take no offset; 2d, 2d-array and 3d take one.
        l.optional_offset = offsettable(d);
        // A depth texture samples to a single f32; a sampled texture gives a vec4<f32>.
        l.result = depth ? SimpleType::scalar_of(kF32) : vec4(kF32);
        return l;
    }
    case TextureSampleCompare:
    case TextureSampleCompareLevel:
    case TextureGatherCompare:
        if (!depth || !depth_dim(d)) return std::nullopt;
        l.params.push_back({Param::ComparisonSampler, 0, "s"});
        push_coords(l, t);
        l.params.push_back({Param::Float, 0, "depth_ref"});
        l.optional_offset = offsettable(d);
        l.result = f == TextureGatherCompare ? vec4(kF32) : SimpleType::scalar_of(kF32);
        return l;
    case TextureGather:
        // With a component, only sampled textures are accepted; without one, only depth textures
        // are.
        if (gather_component ? t.texture_class != Class::Sampled : !depth) return std::nullopt;
        if (!depth_dim(d)) return std::nullopt;
        l.params.push_back({Param::Sampler, 0, "s"});
        push_coords(l, t);
        l.optional_offset = offsettable(d);
        // A texture_2d<i32> gathers to a vec4 of i32; a depth texture always gathers to vec4<f32>.
        l.result = vec4(depth ? kF32 : t.sampled);
        return l;
    case TextureSampleBaseClampToEdge:
        // A sampled f32 2d texture or an external texture, always with 2 coordinates and no offset
        // or array index.
        if (!((sampled_f32 && d == Dim::D2) || t.texture_class == Class::External)) return std::nullopt;
        l.params.push_back({Param::Sampler, 0, "s"});
        l.params.push_back({Param::Coords, 2, "coords"});
        l.result = vec4(kF32);
        return l;
    case TextureLoad:
        switch (t.texture_class) {
        case Class::Sampled:
        case Class::Depth:
            // Cube textures cannot be loaded, and depth textures only in a depth dimension.
            if (is_cube(d) || (depth && !depth_dim(d))) return std::nullopt;
            l.params.push_back({Param::IntCoords, coord_size(d), "coords"});
            if (arrayed(d)) l.params.push_back({Param::Int, 0, "array_index"});
            l.params.push_back({Param::Int, 0, "level"});
            l.result = depth ? SimpleType::scalar_of(kF32) : vec4(t.sampled);
            return l;
        case Class::Multisampled:
        case Class::DepthMultisampled:
            // Multisampled textures take 2 coordinates and a sample index, with no level.
            l.params.push_back({Param::IntCoords, 2, "coords"});
            l.params.push_back({Param::Int, 0, "sample_index"});
            l.result = t.texture_class == Class::Multisampled ? vec4(t.sampled) : SimpleType::scalar_of(kF32);
            return l;
        case Class::External:
            l.params.push_back({Param::IntCoords, 2, "coords"});
            l.result = vec4(kF32);
            return l;
        case Class::Storage:
            // Read and read_write storage textures can be loaded; write-only ones cannot.
            if (t.access == AccessMode::Write) return std::nullopt;
            l.params.push_back({Param::IntCoords, coord_size(d), "coords"});
            if (arrayed(d)) l.params.push_back({Param::Int, 0, "array_index"});
            l.result = vec4(channel_type(t.texel_format));
            return l;
        }
        // Reached for any texture class the inner switch does not list.
        return std::nullopt;
    case TextureStore:
        // Only storage textures with write or read_write access can be stored to.
        if (t.texture_class != Class::Storage || t.access == AccessMode::Read) return std::nullopt;
        l.params.push_back({Param::IntCoords, coord_size(d), "coords"});
        if (arrayed(d)) l.params.push_back({Param::Int, 0, "array_index"});
        l.params.push_back({Param::Value, 0, "value"});
        return l;
    case TextureDimensions: {
        // 1d gives 1, 3d gives 3, and every other dimension (cube included) gives 2; a count of 1
        // becomes a scalar u32.
        const std::uint8_t n = d == Dim::D1 ? 1 : d == Dim::D3 ? 3 : 2;
        l.result = n == 1 ? SimpleType::scalar_of(kU32) : SimpleType::vector_of(n, kU32);
        return l;
    }
    case TextureNumLayers:
        // Only arrayed, non-multisampled textures report a layer count.
        if (!arrayed(d) || t.texture_class == Class::Multisampled || t.texture_class == Class::DepthMultisampled)
            return std::nullopt;
        l.result = SimpleType::scalar_of(kU32);
        return l;
    case TextureNumLevels:
        if (t.texture_class != Class::Sampled && t.texture_class != Class::Depth) return std::nullopt;
        l.result = SimpleType::scalar_of(kU32);
        return l;
    case TextureNumSamples:
        if (t.texture_class != Class::Multisampled && t.texture_class != Class::DepthMultisampled) return std::nullopt;
        l.result = SimpleType::scalar_of(kU32);
        return l;
    default: return std::nullopt;
    }
}

// A size of 0 or 1 gives a scalar, so scalar rules pass 0.
SimpleType shaped(std::uint8_t size, Scalar s) {
    return size <= 1 ? SimpleType::scalar_of(s) : SimpleType::vector_of(size, s);
}

// The better of i32 and u32 of `size` for `arg`.
std::optional<SimpleType> integer_param(const TypeArena& arena, TypeHandle arg, std::uint8_t size) {
    // A smaller rank is the better match, and a tie goes to i32; nullopt means neither integer
    // type is reachable.
    std::optional<int> ri = rank_to(arena, arg, shaped(size, kI32));
    std::optional<int> ru = rank_to(arena, arg, shaped(size, kU32));
    if (ri && (!ru || *ri <= *ru)) return shaped(size, kI32);
    if (ru) return shaped(size, kU32);
    return std::nullopt;
}

// The quoted expected type for an argument mismatch; IntCoords names both integer shapes because
// either is accepted.
std::string expected_text(const ParamRule& rule, const TextureType& t) {
    switch (rule.param) {
    case Param::Sampler: return "'sampler'";
    case Param::ComparisonSampler: return "'sampler_comparison'";
    case Param::Coords:
    case Param::Gradient: return fmt::format("'{}'", simple_text(shaped(rule.size, kF32)));
    case Param::IntCoords:
        return fmt::format("'{}' or '{}'", simple_text(shaped(rule.size, kI32)), simple_text(shaped(rule.size, kU32)));
    case Param::Int:
    case Param::Component: return "'i32' or 'u32'";
    case Param::Float: return "'f32'";
    case Param::Offset: return fmt::format("'{}'", simple_text(shaped(rule.size, kI32)));
    case Param::Value: return fmt::format("'{}'", simple_text(vec4(channel_type(t.texel_format))));
    case Param::Texture: return "a texture";
    }
    // Reached only for a value outside the Param enum.
    return "";
}

}  // namespace

// Resolves a texture built-in call. It finds the texture argument, asks layout_for for its
// parameters, adds an optional level or offset, and checks the argument count. Each argument is
// then matched to its parameter's type, and constant offsets and components are range-checked. The
// result holds the parameter types in argument order and the result type.
std::expected<ResolvedCall, CallError> resolve_texture_call(TypeArena& arena, BuiltinFunction f,
                                                            std::span<const CallArgument> args) {
    // textureGather takes a leading component unless it gathers a depth texture.
    bool component = false;
    std::size_t texture_index = 0;
    // A first argument that is not a texture is read as textureGather's component, so the texture
    // is the second argument.
    if (f == TextureGather && !args.empty() && !std::holds_alternative<TextureType>(arena.inner(args[0].type))) {
        component = true;
        texture_index = 1;
    }
    // textureGather(1) ends here, because texture_index is 1 and only one argument was given.
    if (args.size() <= texture_index) {
        return std::unexpected(CallError{fmt::format("'{}' expects a texture argument", builtin_name(f)), std::nullopt});
    }
    const auto* texture = std::get_if<TextureType>(&arena.inner(args[texture_index].type));
    if (!texture) {
        return std::unexpected(argument_error(
            f, texture_index, fmt::format("must be a texture, found '{}'", type_name(arena, args[texture_index].type))));
    }
    std::optional<Layout> layout = layout_for(f, *texture, component);
    if (!layout) {
        std::string what = fmt::format("of type '{}' is not accepted", type_name(arena, args[texture_index].type));
        // The hint is added only when a component was given for a depth texture, which gathers
        // without one.
        if (f == TextureGather && component && texture->texture_class == Class::Depth)
            what += "; a depth texture is gathered without a component argument";
        return std::unexpected(argument_error(f, texture_index, what));
    }
    // textureDimensions takes an optional level for textures with mip levels.
    if (f == TextureDimensions && args.size() == 2 &&
        (texture->texture_class == Class::Sampled || texture->texture_class == Class::Depth)) {
        // The level is added only when exactly 2 arguments are given; other counts are checked
        // against the texture alone.
        layout->params.push_back({Param::Int, 0, "level"});
    }
    // textureSample on a 2d texture has 3 parameters (t, s, coords); a fourth argument is read as
    // the offset, so the count check below accepts 3 or 4.
    if (layout->optional_offset && args.size() == layout->params.size() + 1) {
        layout->params.push_back({Param::Offset, coord_size(texture->dimension), "offset"});
    }
    if (args.size() != layout->params.size()) {
        if (layout->optional_offset) {
            return std::unexpected(CallError{
                fmt::format("'{}' on '{}' expects {} or {} arguments, but {} were given", builtin_name(f),
                            type_name(arena, args[texture_index].type), layout->params.size(),
                            layout->params.size() + 1, args.size()),
                std::nullopt});
        }
        return std::unexpected(CallError{fmt::format("'{}' on '{}' expects {} argument{}, but {} {} given",
                                                     builtin_name(f), type_name(arena, args[texture_index].type),
                                                     layout->params.size(), layout->params.size() == 1 ? "" : "s",
                                                     args.size(), args.size() == 1 ? "was" : "were"),
                                         std::nullopt});
    }

    ResolvedCall call;
    call.function = f;
    // The count check above makes args and params the same length, so rule i exists for every
    // argument.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const ParamRule& rule = layout->params[i];
        const CallArgument& a = args[i];
        std::optional<TypeHandle> param;
        switch (rule.param) {
        case Param::Texture: param = a.type; break;
        case Param::Sampler:
        case Param::ComparisonSampler: {
            const auto* s = std::get_if<SamplerType>(&arena.inner(a.type));
            // The sampler kind must match exactly: a comparison sampler is rejected where a plain
            // one is wanted, and a plain one where a comparison sampler is wanted.
            if (s && s->comparison == (rule.param == Param::ComparisonSampler)) param = a.type;
            break;
        }
        case Param::Coords:
        case Param::Gradient:
        case Param::Float:
        case Param::Value: {
            // Float is always scalar f32 whatever its size; Value is a vec4 of the storage
            // format's channel type.
            SimpleType want = rule.param == Param::Value ? vec4(channel_type(texture->texel_format))
                              : rule.param == Param::Float ? SimpleType::scalar_of(kF32)
                                                           : shaped(rule.size, kF32);
            // The parameter records the wanted type, not the argument's, so an argument that
            // converts is recorded as that concrete type.
            if (rank_to(arena, a.type, want)) param = intern(arena, want);
            break;
        }
        case Param::IntCoords:
        case Param::Int:
        case Param::Component:
            // Only IntCoords carries a size; Int and Component pass 0 and so are scalar.
            if (auto want = integer_param(arena, a.type, rule.param == Param::IntCoords ? rule.size : 0))
                param = intern(arena, *want);
            break;
        case Param::Offset:
            if (rank_to(arena, a.type, shaped(rule.size, kI32))) param = intern(arena, shaped(rule.size, kI32));
            break;
        }
        if (!param) {
            return std::unexpected(argument_error(
                f, i, fmt::format("('{}') must be of type {}, found '{}'", rule.name, expected_text(rule, *texture),
                                  type_name(arena, a.type))));
        }
        if (rule.param == Param::Offset) {
            // An offset without a constant value is rejected.
            if (!a.value) return std::unexpected(argument_error(f, i, "('offset') must be a const-expression"));
            // Each component is checked; one whose integer_value is empty is skipped.
            for (const ConstantValue& c : a.value->components) {
                std::optional<std::int64_t> v = integer_value(c);
                // An offset of (3, -9) fails on -9.
                if (v && (*v < -8 || *v > 7)) {
                    return std::unexpected(argument_error(
                        f, i, fmt::format("('offset') has component {}, outside the range -8..7", *v)));
                }
            }
        }
        if (rule.param == Param::Component) {
            if (!a.value) return std::unexpected(argument_error(f, i, "('component') must be a const-expression"));
            // The component is a scalar, so its own value is read.
            std::optional<std::int64_t> v = integer_value(*a.value);
            if (v && (*v < 0 || *v > 3)) {
                return std::unexpected(
                    argument_error(f, i, fmt::format("('component') is {}, outside the range 0..3", *v)));
            }
        }
        call.parameters.push_back(*param);
    }
    // textureStore has no result, so call.result keeps its default.
    if (layout->result) call.result = intern(arena, *layout->result);
    // A load from a read_write storage texture is marked non-uniform.
    if (f == TextureLoad && texture->texture_class == Class::Storage && texture->access == AccessMode::ReadWrite) {
        call.result_non_uniform = true;
    }
    return call;
}

}  // namespace trovik::wgsl::builtins::detail
