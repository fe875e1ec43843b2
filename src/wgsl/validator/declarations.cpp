// Declaration rules: where each address space may be declared, with which
// store types, initializers, access modes and bindings; struct members
// (plain types, runtime-sized arrays last, @size, and @align as a multiple of
// the member's alignment, which is what keeps every layout valid in every
// address space); buffer types by address space; overrides and their ids;
// the placement of attributes.

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "wgsl/layout.h"
#include "wgsl/types.h"
#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"
#include "wgsl/validator/type_properties.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {
namespace {

// Gives address-space names for error messages; "?" covers values outside the enumeration.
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
    return "?";
}

// Where an attribute is written. Entry-point functions are kept apart from other functions because
// @must_use is allowed only on the latter.
enum class Place : std::uint8_t {
    GlobalVar, Override, Const, Function, EntryFunction, Param, Return, Member, Statement,
};

// Maps each attribute kind to the places it may appear. SubgroupSize, Const and Other are rejected
// in every place this check knows.
bool allowed(AttributeKind kind, Place place) {
    switch (kind) {
        case AttributeKind::Group:
        case AttributeKind::Binding: return place == Place::GlobalVar;
        case AttributeKind::Id: return place == Place::Override;
        case AttributeKind::Align:
        case AttributeKind::Size: return place == Place::Member;
        case AttributeKind::Location:
        case AttributeKind::Builtin:
        case AttributeKind::Interpolate:
        case AttributeKind::Invariant:
            return place == Place::Param || place == Place::Return || place == Place::Member;
        case AttributeKind::BlendSrc: return place == Place::Return || place == Place::Member;
        case AttributeKind::Vertex:
        case AttributeKind::Fragment:
        case AttributeKind::Compute:
        case AttributeKind::WorkgroupSize: return place == Place::Function || place == Place::EntryFunction;
        case AttributeKind::MustUse: return place == Place::Function;
        case AttributeKind::Diagnostic: return place == Place::Function || place == Place::EntryFunction ||
                                               place == Place::Statement;
        case AttributeKind::SubgroupSize:
        case AttributeKind::Const:
        case AttributeKind::Other: return false;
    }
    return false;
}

// Runs the declaration rules one module-scope declaration at a time. Only the first error is kept
// in `error_`, and each step returns it. `override_ids_` persists across calls, so a duplicate @id
// is caught even between declarations far apart in the module.
class DeclarationChecker final : public CheckFamily {
public:
    explicit DeclarationChecker(const Context& c) : c_(c), props_(c.module.types) {}

    std::optional<ValidationError> begin() override {
        // Diagnostic directives are module-wide, so they are checked once, before any declaration.
        diagnostic_directives();
        return error_;
    }

    std::optional<ValidationError> declaration(std::uint32_t d) override {
        const GlobalDecl decl = c_.tree.decls[d];
        const ModuleListEntry& entry = c_.detail.declarations[d];
        // Attributes are checked for every var declaration, but the address-space rules run only
        // when the resolver listed it as a global variable.
        if (const auto* v = std::get_if<VarDecl>(&decl.node)) {
            attributes(v->attributes, Place::GlobalVar);
            if (entry.list == ModuleListKind::GlobalVariable) global_var(*v, c_.module.global_variables[entry.index]);
        } else if (const auto* value = std::get_if<ValueDecl>(&decl.node)) {
            // A const takes Place::Const, where no attribute kind is allowed.
            attributes(value->attributes, value->kind == ValueKind::Override ? Place::Override : Place::Const);
            if (value->kind == ValueKind::Override && entry.list == ModuleListKind::Override)
                override_decl(*value, c_.module.overrides[entry.index]);
        } else if (const auto* s = std::get_if<StructDecl>(&decl.node)) {
            // For a struct listed as a type, `entry.index` is its TypeHandle.
            if (entry.list == ModuleListKind::Type) struct_decl(*s, entry.index);
        } else if (const auto* f = std::get_if<FunctionDecl>(&decl.node)) {
            function(*f, entry.list == ModuleListKind::EntryPoint);
        }
        // The f16 check runs last and only when no error was found, so the earlier error is the
        // one that gets reported.
        if (const auto* v = std::get_if<VarDecl>(&decl.node); v && !error_) f16_use(v->type);
        return error_;
    }

private:
    // Once an error is set, later failures are dropped, so a check may keep running after a
    // failure without changing what is reported.
    void fail(Span span, std::string message) {
        if (!error_) error_ = make_error(span, std::move(message));
    }

    // Each attribute is checked against its place and then against every earlier attribute in the
    // list; the first problem ends the scan.
    void attributes(ListRange<Attribute> list, Place place) {
        auto attrs = c_.tree.list(list);
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            const Attribute& a = attrs[i];
            std::string_view name = c_.tree.text(a.name);
            if (!allowed(a.kind, place)) {
                fail(a.span, fmt::format("attribute '@{}' is not allowed here", name));
                return;
            }
            for (std::size_t j = 0; j < i; ++j) {
                const Attribute& b = attrs[j];
                if (b.kind != a.kind) continue;
                // Two @diagnostic attributes clash only if rule and suffix both match. Example:
                // @diagnostic(off, a) and @diagnostic(warning, b) can stand together.
                if (a.kind == AttributeKind::Diagnostic &&
                    (c_.tree.text(c_.tree.diagnostic(a).rule) != c_.tree.text(c_.tree.diagnostic(b).rule) ||
                     c_.tree.text(c_.tree.diagnostic(a).rule_suffix) !=
                         c_.tree.text(c_.tree.diagnostic(b).rule_suffix)))
                    continue;
                fail(a.span, fmt::format("duplicate attribute '@{}'", name));
                return;
            }
        }
    }

    // Two diagnostic directives may not name the same rule.
    void diagnostic_directives() {
        // Each diagnostic directive is compared with all earlier ones, so a repetition is reported
        // at its second occurrence.
        const auto& directives = c_.tree.directives;
        for (std::size_t i = 0; i < directives.size(); ++i) {
            const Directive& d = directives[i];
            if (d.kind != DirectiveKind::Diagnostic) continue;
            for (std::size_t j = 0; j < i; ++j) {
                const Directive& e = directives[j];
                if (e.kind == DirectiveKind::Diagnostic &&
                    c_.tree.text(e.diagnostic.rule) == c_.tree.text(d.diagnostic.rule) &&
                    c_.tree.text(e.diagnostic.rule_suffix) == c_.tree.text(d.diagnostic.rule_suffix))
                    return fail(d.span, "a diagnostic rule can be given only one severity per scope");
            }
        }
    }

    bool has(ListRange<Attribute> list, AttributeKind kind) const {
        for (const Attribute& a : c_.tree.list(list))
            if (a.kind == kind) return true;
        return false;
    }

    const Attribute* find(ListRange<Attribute> list, AttributeKind kind) const {
        for (const Attribute& a : c_.tree.list(list))
            if (a.kind == kind) return &a;
        return nullptr;
    }

    void f16_use(TemplatedIdentId type) {
        // No check is needed when the type is not written or when f16 is enabled.
        if (!is_set(type) || c_.enabled("f16")) return;
        TypeHandle t = c_.detail.ident_type(type);
        if (t != kNoType && props_.contains_f16(t))
            fail(c_.tree.ident(type).span(), "f16 requires 'enable f16;'");
    }

    // Checks run in a fixed order: presence of an address space, then access mode, handles,
    // @group/@binding, initializer, and last the store type for each space. Each failure returns
    // at once.
    void global_var(const VarDecl& v, const GlobalVariable& g) {
        Span name = v.name.span;
        std::string_view var = c_.tree.text(v.name);
        TypeHandle t = g.type;
        // The first template argument is the address space and the second the access mode.
        bool explicit_space = !c_.tree.list(v.template_args).empty();
        // Textures and samplers must omit the template arguments, and every other type must have
        // them.
        if (props_.is_handle(t)) {
            if (explicit_space)
                return fail(c_.span(c_.tree.list(v.template_args)[0]),
                            "a texture or sampler variable takes no address space");
        } else if (!explicit_space) {
            return fail(name, fmt::format("module-scope variable '{}' needs an address space", var));
        }
        // More than one template argument means an access mode was given, which is valid only for
        // storage.
        if (c_.tree.list(v.template_args).size() > 1 && g.space != AddressSpace::Storage)
            return fail(c_.span(c_.tree.list(v.template_args)[1]),
                        "an access mode may only be given for the storage address space");
        AddressSpace space = g.space;
        if (space != AddressSpace::Handle && props_.is_handle(t))
            return fail(name, "textures and samplers can only be declared without an address space");
        // Uniform, storage and handle variables are resources and need both @group and @binding;
        // any other space may have neither. Example: var<private> with only @binding(0) has no
        // group, so the error points at the @binding.
        const bool resource = space == AddressSpace::Uniform || space == AddressSpace::Storage ||
                              space == AddressSpace::Handle;
        const Attribute* group = find(v.attributes, AttributeKind::Group);
        const Attribute* binding = find(v.attributes, AttributeKind::Binding);
        if (resource && (!group || !binding))
            return fail(name, fmt::format("resource variable '{}' needs @group and @binding", var));
        if (!resource && (group || binding))
            return fail((group ? group : binding)->span,
                        fmt::format("@group and @binding apply only to resources, not to '{}' variables",
                                    space_name(space)));
        const auto* buffer = std::get_if<BufferType>(&props_.inner(t));
        // Only the private space allows an initializer.
        if (is_set(v.initializer) && space != AddressSpace::Private)
            return fail(c_.span(v.initializer),
                        fmt::format("variables in the '{}' address space cannot have an initializer",
                                    space_name(space)));
        switch (space) {
            case AddressSpace::Function:
                return fail(name, "the 'function' address space is only for function-scope variables");
            case AddressSpace::Private:
                // Private variables need a fixed footprint at creation time and may not contain
                // atomics.
                if (!props_.has_creation_fixed_footprint(t) || props_.contains_atomic(t))
                    return store_type_error(v, t, space);
                break;
            case AddressSpace::WorkGroup:
                // A workgroup buffer may have a constant or override size but not a runtime one.
                if (buffer) {
                    if (std::holds_alternative<ArraySizeRuntime>(buffer->size)) return store_type_error(v, t, space);
                    break;
                }
                if (!props_.is_plain(t) || !workgroup_footprint(t)) return store_type_error(v, t, space);
                break;
            case AddressSpace::Uniform:
                // A uniform buffer needs a constant size; runtime and override sizes are both
                // reported by `buffer_size_error`.
                if (buffer) {
                    if (!std::holds_alternative<ArraySizeConstant>(buffer->size)) return buffer_size_error(v, t, space);
                    break;
                }
                if (!props_.is_constructible(t) || !props_.is_host_shareable(t))
                    return store_type_error(v, t, space);
                break;
            case AddressSpace::Storage:
                // The second template argument is present here, since the default access mode
                // cannot be Write.
                if (g.access == AccessMode::Write)
                    return fail(c_.span(c_.tree.list(v.template_args)[1]),
                                "storage buffers are 'read' or 'read_write'");
                if (buffer) {
                    // A storage buffer may have a runtime or constant size but not an override
                    // size.
                    if (std::holds_alternative<ArraySizeOverride>(buffer->size)) return buffer_size_error(v, t, space);
                    break;
                }
                if (!props_.is_host_shareable(t) || !props_.is_plain(t) || !storage_footprint(t))
                    return store_type_error(v, t, space);
                break;
            case AddressSpace::Handle:
                if (!props_.is_handle(t)) return store_type_error(v, t, space);
                break;
            default: break;
        }
    }

    void store_type_error(const VarDecl& v, TypeHandle t, AddressSpace space) {
        // The error points at the written type when there is one, otherwise at the variable's
        // name.
        Span span = is_set(v.type) ? c_.tree.ident(v.type).span() : v.name.span;
        fail(span, fmt::format("type '{}' cannot be stored in the '{}' address space", c_.type_name(t),
                               space_name(space)));
    }

    void buffer_size_error(const VarDecl& v, TypeHandle t, AddressSpace space) {
        Span span = is_set(v.type) ? c_.tree.ident(v.type).span() : v.name.span;
        // A runtime-sized buffer is reported as a store-type error. Only an override size gets the
        // const-expression message.
        if (std::holds_alternative<ArraySizeRuntime>(std::get<BufferType>(props_.inner(t)).size))
            return store_type_error(v, t, space);
        fail(span, fmt::format("a buffer in the '{}' address space needs a size that is a const-expression, not an "
                               "override",
                               space_name(space)));
    }

    // Workgroup variables: a fixed footprint, where only the outermost
    // array may be sized by an override.
    bool workgroup_footprint(TypeHandle t) const {
        if (const auto* a = std::get_if<ArrayType>(&props_.inner(t))) {
            // Only a runtime size is rejected at the outermost level, so an override-sized outer
            // array passes; its element must still have a fixed footprint.
            if (std::holds_alternative<ArraySizeRuntime>(a->size)) return false;
            return props_.has_creation_fixed_footprint(a->element);
        }
        return props_.has_creation_fixed_footprint(t);
    }

    // Storage buffers: a runtime-sized array only as the whole type or the
    // last member of the outer struct.
    bool storage_footprint(TypeHandle t) const {
        const TypeInner& i = props_.inner(t);
        if (const auto* a = std::get_if<ArrayType>(&i)) {
            // At the outermost level a runtime size is allowed and an override size is not.
            if (std::holds_alternative<ArraySizeOverride>(a->size)) return false;
            return props_.has_creation_fixed_footprint(a->element);
        }
        if (const auto* s = std::get_if<StructType>(&i)) {
            for (std::size_t k = 0; k < s->members.size(); ++k) {
                TypeHandle m = s->members[k].type;
                bool last = k + 1 == s->members.size();
                // A last member that is a runtime array is accepted if its element has a fixed
                // footprint; every other member must itself have a fixed footprint.
                if (last && props_.is_runtime_array(m)) {
                    if (!props_.has_creation_fixed_footprint(std::get<ArrayType>(props_.inner(m)).element)) return false;
                    continue;
                }
                if (!props_.has_creation_fixed_footprint(m)) return false;
            }
            return true;
        }
        return props_.has_creation_fixed_footprint(t);
    }

    void override_decl(const ValueDecl& v, const Override& o) {
        f16_use(v.type);
        const Attribute* id = find(v.attributes, AttributeKind::Id);
        // Nothing to check without an @id attribute or an id value from the resolver.
        if (!id || !o.id) return;
        // Ids must fit in 16 bits, 0 through 65535.
        if (*o.id > 0xffff) return fail(id->span, fmt::format("override id {} is larger than 65535", *o.id));
        // try_emplace keeps the first span, so a repeated id is reported at its second @id.
        auto [it, inserted] = override_ids_.try_emplace(*o.id, id->span);
        if (!inserted) fail(id->span, fmt::format("override id {} is used twice", *o.id));
    }

    void struct_decl(const StructDecl& s, TypeHandle t) {
        auto members = c_.tree.list(s.members);
        // A struct with no members is rejected before its type is inspected.
        if (members.empty()) return fail(s.name.span, "a struct must have at least one member");
        const auto& type = std::get<StructType>(props_.inner(t));
        // The loop stops at the first error, including one set by `attributes` or `f16_use`.
        for (std::size_t k = 0; k < members.size() && !error_; ++k) {
            const StructMemberDecl& m = members[k];
            attributes(m.attributes, Place::Member);
            if (error_) return;
            f16_use(m.type);
            TypeHandle mt = type.members[k].type;
            Span span = c_.tree.ident(m.type).span();
            if (!props_.is_plain(mt))
                return fail(span, fmt::format("type '{}' cannot be a struct member", c_.type_name(mt)));
            // Rejects a member that contains a runtime array anywhere, unless it is the last
            // member and is itself a runtime array. A struct that ends in a runtime array is
            // therefore never a valid member.
            if (props_.contains_runtime_array(mt) && !(k + 1 == members.size() && props_.is_runtime_array(mt)))
                return fail(span, "a runtime-sized array may only be the last member of a struct");
            // Override-sized arrays are rejected as members in any position, last included.
            if (std::holds_alternative<ArrayType>(props_.inner(mt)) &&
                std::holds_alternative<ArraySizeOverride>(std::get<ArrayType>(props_.inner(mt)).size))
                return fail(span, "an override-sized array cannot be a struct member");
            TypeLayout natural = layout_of(c_.module.types, mt);
            // Every address space lays members out at offsets that are
            // multiples of their type's alignment (the uniform space too, with
            // the standard layout browsers ship), so @align may only raise it.
            if (const Attribute* align = find(m.attributes, AttributeKind::Align)) {
                std::uint32_t n = size_value(*align);
                // n is 0 when the argument is not a known integer constant, and that case is
                // skipped. Example: for a vec3<f32> member with alignment 16, @align(8) fails
                // because 8 % 16 = 8, while @align(32) passes.
                if (n != 0 && n % natural.align != 0)
                    return fail(align->span, fmt::format("@align({}) must be a multiple of {}, the alignment of '{}'",
                                                         n, natural.align, c_.type_name(mt)));
            }
            if (const Attribute* size = find(m.attributes, AttributeKind::Size)) {
                // A runtime-sized array has no size to enlarge.
                if (props_.contains_runtime_array(mt))
                    return fail(size->span, "@size cannot be applied to a runtime-sized array");
                if (size_value(*size) < natural.size)
                    return fail(size->span, fmt::format("@size must be at least {}, the size of '{}'", natural.size,
                                                        c_.type_name(mt)));
            }
        }
    }

    // Reads the first argument of an attribute as an integer constant, giving 0 when there is no
    // argument or the constant is not an integer.
    std::uint32_t size_value(const Attribute& a) const {
        auto args = c_.tree.list(a.args);
        if (args.empty()) return 0;
        const std::optional<ConstantValue> v = c_.detail.constant_of(args[0]);
        if (!v || !std::holds_alternative<std::int64_t>(v->scalar)) return 0;
        return static_cast<std::uint32_t>(std::get<std::int64_t>(v->scalar));
    }

    void function(const FunctionDecl& f, bool entry) {
        attributes(f.attributes, entry ? Place::EntryFunction : Place::Function);
        // @must_use needs a return type, because it concerns using a call's result.
        if (const Attribute* must_use = find(f.attributes, AttributeKind::MustUse); must_use && !is_set(f.return_type))
            return fail(must_use->span, "@must_use applies only to functions that return a value");
        for (const Param p : c_.tree.list(f.params)) {
            attributes(p.attributes, Place::Param);
            f16_use(p.type);
        }
        attributes(f.return_attributes, Place::Return);
        f16_use(f.return_type);
        // The body is walked only when the signature passed, so a signature error is the one
        // reported.
        if (error_) return;
        // Only the statement callback does work; the expression callback is empty.
        walk_statements(
            c_.tree, f.body,
            [&](StmtId id) {
                const Statement& stmt = c_.tree.stmt(id);
                std::visit(
                    [&](const auto& n) {
                        using T = std::decay_t<decltype(n)>;
                        if constexpr (std::is_same_v<T, VarStmt>) {
                            local_var(id, n.decl);
                        } else if constexpr (std::is_same_v<T, ValueStmt>) {
                            f16_use(n.decl.type);
                            // A let may hold a constructible value or a pointer. Types that are
                            // neither are reported at the initializer.
                            if (n.decl.kind == ValueKind::Let && is_set(n.decl.initializer)) {
                                TypeHandle t = c_.info(n.decl.initializer).type.type;
                                if (t != kNoType && !props_.is_constructible(t) &&
                                    !std::holds_alternative<PointerType>(props_.inner(t)))
                                    fail(c_.span(n.decl.initializer),
                                         fmt::format("a 'let' cannot hold a value of type '{}'", c_.type_name(t)));
                            }
                        } else if constexpr (std::is_same_v<T, CompoundStmt> || std::is_same_v<T, IfStmt> ||
                                             std::is_same_v<T, LoopStmt> || std::is_same_v<T, ForStmt> ||
                                             std::is_same_v<T, WhileStmt>) {
                            // These statement kinds carry attributes, and only @diagnostic is
                            // allowed on them.
                            attributes(n.attributes, Place::Statement);
                        } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                            attributes(n.attributes, Place::Statement);
                            // A switch has attributes both before the keyword and before its body,
                            // and both lists are checked.
                            attributes(n.body_attributes, Place::Statement);
                        }
                    },
                    stmt.node);
                (void)stmt;
            },
            [](ExprId) {});
    }

    void local_var(StmtId, const VarDecl& v) {
        f16_use(v.type);
        auto targs = c_.tree.list(v.template_args);
        // With no template arguments the space defaults, so there is nothing to check.
        if (!targs.empty()) {
            // The space is compared as source text, so only the literal spelling "function" is
            // accepted.
            std::string_view space = c_.tree.text(c_.span(targs[0]));
            if (space != "function")
                return fail(c_.span(targs[0]),
                            fmt::format("function-scope variables are in the 'function' address space, not '{}'",
                                        space));
            if (targs.size() > 1)
                return fail(c_.span(targs[1]), "an access mode may only be given for the storage address space");
        }
        // The type comes from the written type if there is one, otherwise from the initializer. If
        // neither resolves, the variable is skipped.
        TypeHandle t = kNoType;
        if (is_set(v.type)) t = c_.detail.ident_type(v.type);
        if (t == kNoType && is_set(v.initializer)) t = c_.info(v.initializer).type.type;
        if (t == kNoType) return;
        // Function-scope variables must have a constructible type. The error points at the written
        // type if present, otherwise at the name.
        if (!props_.is_constructible(t)) {
            Span span = is_set(v.type) ? c_.tree.ident(v.type).span() : v.name.span;
            fail(span, fmt::format("type '{}' cannot be stored in the 'function' address space", c_.type_name(t)));
        }
    }

    const Context& c_;
    TypeProperties props_;
    // Maps each override id already seen to the span of its @id, across the whole module.
    std::unordered_map<std::uint32_t, Span> override_ids_;
    std::optional<ValidationError> error_;
};

}  // namespace

// Each call returns a fresh checker with no error and no recorded override ids.
std::unique_ptr<CheckFamily> declaration_checks(const Context& context) {
    return std::make_unique<DeclarationChecker>(context);
}

}  // namespace trovik::wgsl::validation
