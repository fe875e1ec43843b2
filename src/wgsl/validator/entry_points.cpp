// Entry-point rules: one stage attribute, @workgroup_size on compute entry
// points only, the shader interface (every parameter and result carries
// @location or @builtin, directly or through the members of a struct),
// built-in values valid for the stage and direction with their types,
// unique locations and built-ins per direction, @interpolate, @invariant and
// @blend_src, a vertex stage that writes the position.

#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "wgsl/types.h"
#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {
namespace {

// Checks every function declaration against the entry-point rules and keeps the first error found.
// entry_point_checks builds an EntryPointChecker, whose constructor maps struct type handles to
// their member declarations; declaration() then checks stage and @workgroup_size attributes and
// either walks the shader interface of an entry point or rejects interface attributes on an
// ordinary function. Interface values flow from entry_point through value(), which flattens
// struct-typed values into their members, into member() and builtin_value(). Each direction has
// its own Interface record, which collects the built-in names, location keys and @blend_src state
// that the duplicate and pairing checks read.
enum class Direction : std::uint8_t { In, Out };

// The exact type each built-in value must have; has_type decides whether a resolved type matches
// one of these.
enum class BuiltinType : std::uint8_t { U32, Bool, F32, Vec4F32, Vec3U32, F32Array };

struct BuiltinValue {
    std::string_view name;
    ShaderStage stage;
    Direction direction;
    BuiltinType type;
    std::string_view extension;  // the `enable` it needs, or empty
};

// One row per stage and direction in which a built-in is allowed, so a name can appear in several
// rows: position is both a vertex output and a fragment input, and sample_mask is both a fragment
// input and output. builtin_value scans every row rather than stopping at the first name match.
constexpr BuiltinValue kBuiltinValues[] = {
    {"vertex_index", ShaderStage::Vertex, Direction::In, BuiltinType::U32, ""},
    {"instance_index", ShaderStage::Vertex, Direction::In, BuiltinType::U32, ""},
    {"position", ShaderStage::Vertex, Direction::Out, BuiltinType::Vec4F32, ""},
    {"clip_distances", ShaderStage::Vertex, Direction::Out, BuiltinType::F32Array, "clip_distances"},
    {"position", ShaderStage::Fragment, Direction::In, BuiltinType::Vec4F32, ""},
    {"front_facing", ShaderStage::Fragment, Direction::In, BuiltinType::Bool, ""},
    {"sample_index", ShaderStage::Fragment, Direction::In, BuiltinType::U32, ""},
    {"sample_mask", ShaderStage::Fragment, Direction::In, BuiltinType::U32, ""},
    {"primitive_index", ShaderStage::Fragment, Direction::In, BuiltinType::U32, "primitive_index"},
    {"subgroup_invocation_id", ShaderStage::Fragment, Direction::In, BuiltinType::U32, "subgroups"},
    {"subgroup_size", ShaderStage::Fragment, Direction::In, BuiltinType::U32, "subgroups"},
    {"frag_depth", ShaderStage::Fragment, Direction::Out, BuiltinType::F32, ""},
    {"sample_mask", ShaderStage::Fragment, Direction::Out, BuiltinType::U32, ""},
    {"local_invocation_id", ShaderStage::Compute, Direction::In, BuiltinType::Vec3U32, ""},
    {"local_invocation_index", ShaderStage::Compute, Direction::In, BuiltinType::U32, ""},
    {"global_invocation_id", ShaderStage::Compute, Direction::In, BuiltinType::Vec3U32, ""},
    {"workgroup_id", ShaderStage::Compute, Direction::In, BuiltinType::Vec3U32, ""},
    {"num_workgroups", ShaderStage::Compute, Direction::In, BuiltinType::Vec3U32, ""},
    {"subgroup_invocation_id", ShaderStage::Compute, Direction::In, BuiltinType::U32, "subgroups"},
    {"subgroup_size", ShaderStage::Compute, Direction::In, BuiltinType::U32, "subgroups"},
    {"subgroup_id", ShaderStage::Compute, Direction::In, BuiltinType::U32, "subgroups"},
    {"num_subgroups", ShaderStage::Compute, Direction::In, BuiltinType::U32, "subgroups"},
};

// Stage spelling for error messages; any value outside the switch yields "?".
std::string_view stage_name(ShaderStage s) {
    switch (s) {
        case ShaderStage::Vertex: return "vertex";
        case ShaderStage::Fragment: return "fragment";
        case ShaderStage::Compute: return "compute";
        case ShaderStage::Task: return "task";
        case ShaderStage::Mesh: return "mesh";
    }
    return "?";
}

// Type spelling for error messages; the F32Array wording matches the 1 to 8 element bound that
// has_type enforces.
std::string_view type_spelling(BuiltinType t) {
    switch (t) {
        case BuiltinType::U32: return "u32";
        case BuiltinType::Bool: return "bool";
        case BuiltinType::F32: return "f32";
        case BuiltinType::Vec4F32: return "vec4<f32>";
        case BuiltinType::Vec3U32: return "vec3<u32>";
        case BuiltinType::F32Array: return "array<f32, N> with N at most 8";
    }
    return "?";
}

// One value of the interface: a parameter, the result, or a member of
// their struct type.
struct IoItem {
    // The item's own attributes; for a struct member these are the member's attributes, not those
    // of the parameter that holds the struct.
    ListRange<Attribute> attributes;
    TypeHandle type = 0;
    Span span;  // the parameter, member or result type
    // Set only for items reached by flattening a struct in value(); @blend_src is accepted only
    // when this is true.
    bool struct_member = false;
};

class EntryPointChecker final : public CheckFamily {
public:
    // The map's key is the declaration's index in the type list, and value() looks it up with the
    // item's type handle, so a struct type that has no entry here is passed over silently.
    explicit EntryPointChecker(const Context& c) : c_(c) {
        for (std::uint32_t d = 0; d < c.tree.decls.size(); ++d) {
            if (c.detail.declarations[d].list != ModuleListKind::Type) continue;
            const GlobalDecl decl = c.tree.decls[d];
            if (const auto* s = std::get_if<StructDecl>(&decl.node)) struct_members_[c.detail.declarations[d].index] = s->members;
        }
    }

    // A negative function_of_decl entry marks a declaration that is not a function, which has
    // nothing to check. Stage attributes are checked first so that a duplicate stage or a
    // misplaced @workgroup_size stops the check before any interface rule runs.
    std::optional<ValidationError> declaration(std::uint32_t d) override {
        std::int32_t index = c_.function_of_decl[d];
        if (index < 0) return std::nullopt;
        const FunctionFacts& f = c_.functions[static_cast<std::size_t>(index)];
        stage_attributes(f);
        if (error_) return error_;
        if (f.stage) entry_point(f);
        else plain_function(f);
        return error_;
    }

private:
    // Only the first failure is kept and later calls do nothing, which lets checks end with return
    // fail(...) while callers test error_ to stop early.
    void fail(Span span, std::string message) {
        if (!error_) error_ = make_error(span, std::move(message));
    }

    // Returns the first attribute of the given kind; further attributes of the same kind are not
    // seen by the callers that use this.
    const Attribute* find(ListRange<Attribute> list, AttributeKind kind) const {
        for (const Attribute& a : c_.tree.list(list))
            if (a.kind == kind) return &a;
        return nullptr;
    }

    // The five attributes that belong to the shader interface and are rejected on functions
    // without a stage.
    static bool is_io(AttributeKind k) {
        return k == AttributeKind::Location || k == AttributeKind::Builtin || k == AttributeKind::Interpolate ||
               k == AttributeKind::Invariant || k == AttributeKind::BlendSrc;
    }

    // The loop only detects a second stage attribute; the stage itself is taken from f.stage. A
    // @workgroup_size on a non-compute function fails at the attribute, and a compute function
    // without one fails at the function name.
    void stage_attributes(const FunctionFacts& f) {
        const FunctionDecl fn = c_.function_decl(f);
        const Attribute* stage = nullptr;
        for (const Attribute& a : c_.tree.list(fn.attributes)) {
            bool is_stage =
                a.kind == AttributeKind::Vertex || a.kind == AttributeKind::Fragment || a.kind == AttributeKind::Compute;
            if (is_stage && stage) return fail(a.span, "a function can have only one shader stage attribute");
            if (is_stage) stage = &a;
        }
        const Attribute* size = find(fn.attributes, AttributeKind::WorkgroupSize);
        if (size && f.stage != ShaderStage::Compute)
            return fail(size->span, "@workgroup_size applies only to compute entry points");
        if (f.stage == ShaderStage::Compute && !size)
            return fail(fn.name.span, "a compute entry point needs @workgroup_size");
        if (size) workgroup_size(*size);
    }

    // Arguments whose type is unknown, not a scalar, or an abstract scalar are skipped, so only
    // concrete types must agree. For (8, 4u, 2i), the 8 is skipped, 4u sets the common type to
    // u32, and 2i then fails.
    void workgroup_size(const Attribute& a) {
        std::optional<Scalar> common;
        for (ExprId arg : c_.tree.list(a.args)) {
            TypeHandle t = c_.info(arg).type.type;
            if (t == kNoType) continue;
            const auto* s = std::get_if<ScalarType>(&c_.inner(t));
            if (!s || is_abstract(s->scalar)) continue;
            if (common && *common != s->scalar)
                return fail(c_.span(arg), "@workgroup_size arguments must all be i32 or all be u32");
            common = s->scalar;
        }
    }

    // A function without a stage may not use any interface attribute on its parameters or on its
    // result; the first one found is reported.
    void plain_function(const FunctionFacts& f) {
        const FunctionDecl fn = c_.function_decl(f);
        for (const Param p : c_.tree.list(fn.params))
            for (const Attribute& a : c_.tree.list(p.attributes))
                if (is_io(a.kind)) return fail(a.span, "shader interface attributes apply only to entry points");
        for (const Attribute& a : c_.tree.list(fn.return_attributes))
            if (is_io(a.kind)) return fail(a.span, "shader interface attributes apply only to entry points");
    }

    // Parameters feed the input Interface and the result feeds the output Interface; the vertex
    // position and @blend_src pairing checks run only after all values are walked.
    void entry_point(const FunctionFacts& f) {
        ShaderStage stage = *f.stage;
        const FunctionDecl fn = c_.function_decl(f);
        const EntryPoint& ep = c_.module.entry_points[*f.entry_point];
        Interface in, out;
        in.direction = Direction::In;
        out.direction = Direction::Out;
        auto params = c_.tree.list(fn.params);
        for (std::size_t i = 0; i < params.size() && !error_; ++i)
            value(stage, in, IoItem{params[i].attributes, c_.module.arguments_of(ep.function)[i].type, params[i].span});
        if (error_) return;
        // A compute entry point may not return anything, so its output Interface is never filled.
        if (ep.function.result) {
            if (stage == ShaderStage::Compute)
                return fail(c_.tree.ident(fn.return_type).span(), "a compute entry point cannot return a value");
            value(stage, out, IoItem{fn.return_attributes, ep.function.result->type, c_.tree.ident(fn.return_type).span()});
            if (error_) return;
        }
        // This also fails for a vertex entry point that has no result at all, since its output set
        // stays empty.
        if (stage == ShaderStage::Vertex && !out.builtins.contains("position"))
            return fail(fn.name.span, "a vertex entry point must return @builtin(position)");
        // blend_sources is a bitmask with bit 0 for @blend_src(0) and bit 1 for @blend_src(1); 3
        // means both were given, and any other value after a first @blend_src means one is
        // missing.
        if (out.blend_src_seen && out.blend_sources != 3)
            return fail(*out.blend_src_span, "@blend_src(0) and @blend_src(1) must both be given");
    }

    // Per-direction state for one entry point; entry_point creates a fresh pair for each call.
    struct Interface {
        Direction direction = Direction::In;
        std::set<std::string_view> builtins;
        // The key keeps blend sources apart from a plain location: @location(2) alone gives 8,
        // while @location(0) with @blend_src(0) or @blend_src(1) gives 1 or 2, and plain
        // @location(0) gives 0.
        std::set<std::uint64_t> locations;  // location * 4 + blend source + 1
        bool blend_src_seen = false;
        unsigned blend_sources = 0;
        // Span of the first @blend_src seen, used for the missing-pair error.
        std::optional<Span> blend_src_span;
        std::optional<TypeHandle> blend_src_type;  // the type of the first @blend_src output
    };

    // A struct-typed value without its own @location or @builtin is replaced by its members, each
    // checked as a struct member; a member that is itself a struct fails. A struct that does carry
    // one of those attributes goes to member() like any other value, where the type checks reject
    // it.
    void value(ShaderStage stage, Interface& io, const IoItem& item) {
        const auto* s = std::get_if<StructType>(&c_.inner(item.type));
        bool has_io = false;
        for (const Attribute& a : c_.tree.list(item.attributes))
            if (a.kind == AttributeKind::Location || a.kind == AttributeKind::Builtin) has_io = true;
        if (s && !has_io) {
            auto it = struct_members_.find(item.type);
            if (it == struct_members_.end()) return;
            auto members = c_.tree.list(it->second);
            for (std::size_t k = 0; k < members.size() && !error_; ++k) {
                // Member types come from the resolved struct type and member attributes come from
                // the declaration, indexed in step.
                TypeHandle mt = s->members[k].type;
                if (std::holds_alternative<StructType>(c_.inner(mt)))
                    return fail(members[k].span, "a struct in the shader interface cannot contain a struct");
                member(stage, io, IoItem{members[k].attributes, mt, members[k].span, true});
            }
            return;
        }
        member(stage, io, item);
    }

    // A value with its own attributes: a built-in or a user-defined location.
    void member(ShaderStage stage, Interface& io, const IoItem& item) {
        const Attribute* location = find(item.attributes, AttributeKind::Location);
        const Attribute* builtin = find(item.attributes, AttributeKind::Builtin);
        const Attribute* interpolate = find(item.attributes, AttributeKind::Interpolate);
        const Attribute* invariant = find(item.attributes, AttributeKind::Invariant);
        const Attribute* blend = find(item.attributes, AttributeKind::BlendSrc);
        // Exactly one of @location and @builtin is required; both fail at the @builtin, neither
        // fails at the item.
        if (location && builtin) return fail(builtin->span, "@location and @builtin cannot be used together");
        if (!location && !builtin)
            return fail(item.span, "an entry-point parameter or result needs @location or @builtin");
        if (builtin) {
            if (interpolate) return fail(interpolate->span, "@interpolate applies only to @location values");
            if (blend) return fail(blend->span, "@blend_src applies only to @location values");
            builtin_value(stage, io, item, *builtin);
            if (error_) return;
            // @invariant is checked after builtin_value, so an invalid built-in is reported before
            // a misplaced @invariant.
            if (invariant && c_.tree.text(c_.span(c_.tree.list(builtin->args)[0])) != "position")
                return fail(invariant->span, "@invariant applies only to @builtin(position)");
            return;
        }
        if (invariant) return fail(invariant->span, "@invariant applies only to @builtin(position)");
        // Compute stages have no user-defined inputs or outputs, so any @location there fails.
        if (stage == ShaderStage::Compute) return fail(location->span, "compute entry points have no user-defined IO");
        TypeHandle t = item.type;
        const TypeInner& inner = c_.inner(t);
        std::optional<Scalar> scalar;
        if (const auto* sc = std::get_if<ScalarType>(&inner)) scalar = sc->scalar;
        if (const auto* v = std::get_if<VectorType>(&inner)) scalar = v->scalar;
        // Only concrete numeric scalars and vectors pass; bool, abstract types, and anything else
        // (matrices, arrays, structs) leave scalar unset or rejected.
        if (!scalar || scalar->kind == ScalarKind::Bool || is_abstract(*scalar))
            return fail(item.span, fmt::format("@location values must be numeric scalars or vectors, not '{}'",
                                               c_.type_name(t)));
        bool integer = scalar->kind == ScalarKind::Sint || scalar->kind == ScalarKind::Uint;
        // Vertex outputs and fragment inputs are the inter-stage values that can be interpolated;
        // other directions skip the integer rule below.
        bool interpolated = (stage == ShaderStage::Vertex && io.direction == Direction::Out) ||
                            (stage == ShaderStage::Fragment && io.direction == Direction::In);
        std::string_view interp_type, sampling;
        if (interpolate) {
            auto args = c_.tree.list(interpolate->args);
            if (!args.empty()) interp_type = c_.tree.text(c_.span(args[0]));
            if (args.size() > 1) sampling = c_.tree.text(c_.span(args[1]));
            // Flat interpolation accepts no sampling, "first" or "either"; any other sampling with
            // flat fails.
            if (interp_type == "flat" && !sampling.empty() && sampling != "first" && sampling != "either")
                return fail(interpolate->span, fmt::format("flat interpolation cannot use '{}' sampling", sampling));
            // Conversely, "first" and "either" sampling are rejected for any interpolation type
            // other than flat.
            if (interp_type != "flat" && (sampling == "first" || sampling == "either"))
                return fail(interpolate->span,
                            fmt::format("'{}' sampling applies only to flat interpolation", sampling));
        }
        // For example, a u32 vertex output without @interpolate(flat) fails, while an i32 fragment
        // output passes because it is not interpolated.
        if (integer && interpolated && interp_type != "flat")
            return fail(item.span, "integer inter-stage values must use @interpolate(flat)");
        // location_value yields 0 when the argument is absent or not an integer constant.
        std::uint64_t index = location_value(*location);
        unsigned source = 0;
        // @blend_src needs the dual_source_blending extension, a member of a fragment output
        // struct, a value of 0 or 1, and @location(0).
        if (blend) {
            if (!c_.enabled("dual_source_blending"))
                return fail(blend->span, "@blend_src requires 'enable dual_source_blending;'");
            if (stage != ShaderStage::Fragment || io.direction != Direction::Out || !item.struct_member)
                return fail(blend->span, "@blend_src applies only to members of a fragment output struct");
            std::uint64_t b = location_value(*blend);
            if (b > 1) return fail(blend->span, "@blend_src must be 0 or 1");
            if (index != 0) return fail(location->span, "@blend_src requires @location(0)");
            io.blend_src_seen = true;
            io.blend_sources |= 1u << b;
            if (!io.blend_src_span) io.blend_src_span = blend->span;
            // source is 1 or 2 here and stays 0 without @blend_src, giving the key layout
            // described on Interface::locations.
            source = static_cast<unsigned>(b) + 1;
        }
        std::uint64_t key = index * 4 + source;
        // A repeated key fails; the message reports the location number, not the key.
        if (!io.locations.insert(key).second)
            return fail(location->span, fmt::format("@location({}) is used twice", index));
        if (blend) {
            // Every @blend_src output must have the type of the first one recorded.
            if (io.blend_src_type && *io.blend_src_type != t)
                return fail(item.span, fmt::format("outputs with @blend_src must have the same type, but this one is "
                                                   "'{}' and the other '{}'",
                                                   c_.type_name(t), c_.type_name(*io.blend_src_type)));
            io.blend_src_type = t;
        }
        // Together with the next check this rejects plain @location(0) mixed with @blend_src in
        // either order: this one catches the plain value after a blend source, the next catches a
        // blend source after plain key 0.
        if (io.blend_src_seen && !blend && index == 0)
            return fail(location->span, "@location(0) with @blend_src cannot be used without it");
        if (blend && io.locations.contains(0))
            return fail(location->span, "@location(0) with @blend_src cannot be used without it");
    }

    // Reads the first argument as an evaluated integer constant; a missing argument or a
    // non-integer constant gives 0.
    std::uint64_t location_value(const Attribute& a) const {
        auto args = c_.tree.list(a.args);
        if (args.empty()) return 0;
        const std::optional<ConstantValue> v = c_.detail.constant_of(args[0]);
        if (!v || !std::holds_alternative<std::int64_t>(v->scalar)) return 0;
        return static_cast<std::uint64_t>(std::get<std::int64_t>(v->scalar));
    }

    // A name absent from the table is left to other checks; a known name fails if no row matches
    // this stage and direction. For example, @builtin(position) as a fragment input matches its
    // row, but as a fragment output it fails as "not a fragment output". The extension, the type
    // and per-direction uniqueness are then checked in that order.
    void builtin_value(ShaderStage stage, Interface& io, const IoItem& item, const Attribute& a) {
        auto args = c_.tree.list(a.args);
        if (args.empty()) return;
        std::string_view name = c_.tree.text(c_.span(args[0]));
        const BuiltinValue* found = nullptr;
        bool known = false;
        for (const BuiltinValue& b : kBuiltinValues) {
            if (b.name != name) continue;
            known = true;
            if (b.stage == stage && b.direction == io.direction) found = &b;
        }
        if (!known) return;  // the resolver rejects unknown names
        if (!found)
            return fail(a.span, fmt::format("@builtin({}) is not a {} {}", name, stage_name(stage),
                                            io.direction == Direction::In ? "input" : "output"));
        if (!found->extension.empty() && !c_.enabled(found->extension))
            return fail(a.span, fmt::format("@builtin({}) requires 'enable {};'", name, found->extension));
        if (!has_type(item.type, found->type))
            return fail(item.span, fmt::format("@builtin({}) must be of type {}, not '{}'", name,
                                               type_spelling(found->type), c_.type_name(item.type)));
        if (!io.builtins.insert(name).second)
            return fail(item.span, fmt::format("@builtin({}) appears twice in the entry point's {}", name,
                                               io.direction == Direction::In ? "inputs" : "outputs"));
    }

    // Each case demands an exact match; F32Array requires a constant-sized array of f32 with 1 to
    // 8 elements, so a runtime-sized array fails.
    bool has_type(TypeHandle t, BuiltinType want) const {
        const TypeInner& i = c_.inner(t);
        switch (want) {
            case BuiltinType::U32: return std::holds_alternative<ScalarType>(i) && std::get<ScalarType>(i).scalar == kU32;
            case BuiltinType::Bool:
                return std::holds_alternative<ScalarType>(i) && std::get<ScalarType>(i).scalar == kBool;
            case BuiltinType::F32: return std::holds_alternative<ScalarType>(i) && std::get<ScalarType>(i).scalar == kF32;
            case BuiltinType::Vec4F32: {
                const auto* v = std::get_if<VectorType>(&i);
                return v && v->size == 4 && v->scalar == kF32;
            }
            case BuiltinType::Vec3U32: {
                const auto* v = std::get_if<VectorType>(&i);
                return v && v->size == 3 && v->scalar == kU32;
            }
            case BuiltinType::F32Array: {
                const auto* a = std::get_if<ArrayType>(&i);
                if (!a || !std::holds_alternative<ArraySizeConstant>(a->size)) return false;
                const auto* e = std::get_if<ScalarType>(&c_.inner(a->element));
                std::uint32_t n = std::get<ArraySizeConstant>(a->size).count;
                return e && e->scalar == kF32 && n >= 1 && n <= 8;
            }
        }
        return false;
    }

    const Context& c_;
    std::unordered_map<TypeHandle, ListRange<StructMemberDecl>> struct_members_;  // of each struct type
    // The first failure recorded by fail(); declaration() returns it.
    std::optional<ValidationError> error_;
};

}  // namespace

// Each call returns a new checker bound to the given context, which must outlive it because the
// checker keeps a reference.
std::unique_ptr<CheckFamily> entry_point_checks(const Context& context) {
    return std::make_unique<EntryPointChecker>(context);
}

}  // namespace trovik::wgsl::validation
