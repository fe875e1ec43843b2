/*
 * Turns a parsed WGSL syntax tree into a resolved Module. It checks the directives, enters every
 * module-scope name in a name table and fills the module lists, then resolves the types, values
 * and attributes of each declaration, the function signatures and the function bodies, and finally
 * rejects cycles of calls between functions. Two drivers share this per-declaration work. The
 * source-order walk resolves declarations as it reaches them through ensure_global and
 * ensure_signature, which skip declarations already done. The phase order first sorts the
 * declarations that are not functions by their references, then resolves them, then all
 * signatures, then all bodies. fail keeps only the first error, and resolve reruns in phase order
 * on a fresh resolver when the first run's error calls for it.
 */
#include "wgsl/resolver/resolver.h"

#include <algorithm>
#include <span>
#include <utility>

#include <fmt/format.h>

#include <string_view>

#include "wgsl/resolver/name_set.h"
#include "wgsl/resolver/predeclared.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {
namespace {

// The names a declaration mentions, as written.
using Refs = std::vector<std::string_view>;

// Declared ahead because identifiers and expressions recurse into each other: a template argument
// is an expression, and an identifier expression holds a templated identifier.
void collect_expr_refs(const SyntaxTree& tree, ExprId id, Refs& out);

// An unset id adds nothing. Otherwise the identifier's own name is appended first, then the names
// found in each template argument in order, so a reference inside a type such as an array's
// element count is collected too.
void collect_ident_refs(const SyntaxTree& tree, TemplatedIdentId id, Refs& out) {
    if (!is_set(id)) return;
    const TemplatedIdent& ident = tree.ident(id);
    out.push_back(tree.text(ident.name));
    for (ExprId arg : tree.list(ident.template_args)) collect_expr_refs(tree, arg, out);
}

// Every identifier an expression mentions (its depth is bounded by the
// parser's nesting limit).
void collect_expr_refs(const SyntaxTree& tree, ExprId id, Refs& out) {
    if (!is_set(id)) return;
    const Expression& e = tree.expr(id);
    // Only the kinds listed below are walked. Any other expression kind, such as a literal, adds
    // no names.
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, IdentExpr>) {
                collect_ident_refs(tree, n.ident, out);
            } else if constexpr (std::is_same_v<T, CallExpr>) {
                collect_ident_refs(tree, n.callee, out);
                for (ExprId a : tree.list(n.args)) collect_expr_refs(tree, a, out);
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                collect_expr_refs(tree, n.inner, out);
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                collect_expr_refs(tree, n.operand, out);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                collect_expr_refs(tree, n.lhs, out);
                collect_expr_refs(tree, n.rhs, out);
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                collect_expr_refs(tree, n.base, out);
                collect_expr_refs(tree, n.index, out);
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                // Only the base is walked. The member name after the dot is not a reference to a
                // declaration, so a member named like a global must not become a dependency.
                collect_expr_refs(tree, n.base, out);
            }
        },
        e.node);
}

// Only the attributes' argument expressions are walked. The attribute's own name is never
// collected.
void collect_attribute_refs(const SyntaxTree& tree, ListRange<Attribute> attributes, Refs& out) {
    for (const Attribute& a : tree.list(attributes))
        for (ExprId arg : tree.list(a.args)) collect_expr_refs(tree, arg, out);
}

// Appends the identifiers a module-scope declaration other than a function
// refers to.
void collect_global_refs(const SyntaxTree& tree, const GlobalDecl& decl, Refs& out) {
    // A FunctionDecl, or any other kind not listed, adds nothing. Function bodies therefore never
    // feed the ordering of the other declarations.
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, VarDecl>) {
                collect_attribute_refs(tree, n.attributes, out);
                collect_ident_refs(tree, n.type, out);
                collect_expr_refs(tree, n.initializer, out);
            } else if constexpr (std::is_same_v<T, ValueDecl>) {
                collect_attribute_refs(tree, n.attributes, out);
                collect_ident_refs(tree, n.type, out);
                collect_expr_refs(tree, n.initializer, out);
            } else if constexpr (std::is_same_v<T, StructDecl>) {
                for (const StructMemberDecl& m : tree.list(n.members)) {
                    collect_attribute_refs(tree, m.attributes, out);
                    collect_ident_refs(tree, m.type, out);
                }
            } else if constexpr (std::is_same_v<T, AliasDecl>) {
                collect_ident_refs(tree, n.type, out);
            } else if constexpr (std::is_same_v<T, ConstAssertDecl>) {
                collect_expr_refs(tree, n.condition, out);
            }
        },
        decl.node);
}

// A ConstAssertDecl has no name and gets a default Ident. Every other declaration kind returns its
// name field.
Ident decl_name(const GlobalDecl& decl) {
    return std::visit(
        [](const auto& n) -> Ident {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, ConstAssertDecl>) {
                return Ident{};
            } else {
                return n.name;
            }
        },
        decl.node);
}

// The first stage attribute found decides the stage. nullopt marks an ordinary function.
std::optional<ShaderStage> entry_stage(const SyntaxTree& tree, ListRange<Attribute> attributes) {
    for (const Attribute& a : tree.list(attributes)) {
        if (a.kind == AttributeKind::Vertex) return ShaderStage::Vertex;
        if (a.kind == AttributeKind::Fragment) return ShaderStage::Fragment;
        if (a.kind == AttributeKind::Compute) return ShaderStage::Compute;
    }
    return std::nullopt;
}

// Looks through array elements and struct members recursively. Any other type kind counts as
// holding no atomic.
bool contains_atomic(const TypeArena& arena, TypeHandle t) {
    const TypeInner& inner = arena.inner(t);
    if (std::holds_alternative<AtomicType>(inner)) return true;
    if (auto* a = std::get_if<ArrayType>(&inner)) return contains_atomic(arena, a->element);
    if (auto* s = std::get_if<StructType>(&inner)) {
        for (const StructMember& m : s->members)
            if (contains_atomic(arena, m.type)) return true;
    }
    return false;
}

}  // namespace

// detail_ owns the moved tree, and tree_ refers into it, so the tree is not copied again and
// travels to the Module with detail_. globals_ reads a declaration's name text through
// decl_names_, which collect_globals fills, so the name table stores indices rather than strings.
Resolver::Resolver(SyntaxTree tree)
    : detail_(std::make_shared<ModuleDetail>(ModuleDetail{std::move(tree), {}, {}, {}, {}, {}, {}, {}, {}, {}})),
      tree_(detail_->tree),
      globals_([this](std::uint32_t decl) { return tree_.text(decl_names_[decl]); }) {
    // These side tables are indexed directly by expression, identifier and declaration id, so each
    // must cover every id in the tree.
    detail_->expressions.resize(tree_.expressions.size());
    detail_->identifiers.resize(tree_.templated_idents.size());
    detail_->declarations.resize(tree_.decls.size());
    const std::size_t vars = tree_.var_statements, values = tree_.value_statements;
    detail_->local_uses.reserve(vars + values);
    module_.local_variables.reserve(vars);
    vector_component_.assign(tree_.expressions.size(), false);
    // kNoType marks a declaration whose type is not yet known, or one that has no type.
    global_types_.assign(tree_.decls.size(), kNoType);
    detail_->global_uses.resize(tree_.decls.size());
}

// Only the first error is kept; later calls leave it unchanged. Always returns false, so callers
// can write `return fail(...)`.
bool Resolver::fail(Span span, std::string message) {
    if (!error_) {
        // Records whether the error arose during the on-demand source-order walk.
        error_in_walk_ = on_demand_;
        Label label{span, message};
        error_ = ParseError{std::move(message), {std::move(label)}, {}};
    }
    return false;
}

// A diagnostic directive only has its severity checked. Each name in an enable directive must be a
// known extension, and f16 and subgroups also switch on their flags. Any other directive kind has
// its names checked as language features, and a feature that is unknown or not available is an
// error. The first failure stops the check.
bool Resolver::check_directives() {
    for (const Directive& d : tree_.directives) {
        if (d.kind == DirectiveKind::Diagnostic) {
            if (!is_diagnostic_severity(tree_.text(d.diagnostic.severity)))
                return fail(d.diagnostic.severity.span,
                            fmt::format("unknown diagnostic severity '{}'", tree_.text(d.diagnostic.severity)));
            continue;
        }
        for (const Ident& name : tree_.list(d.names)) {
            std::string_view n = tree_.text(name);
            if (d.kind == DirectiveKind::Enable) {
                if (!is_enable_extension(n)) return fail(name.span, fmt::format("unknown extension '{}'", n));
                if (n == "f16") f16_enabled_ = true;
                if (n == "subgroups") subgroups_enabled_ = true;
            } else if (LanguageFeature feature = language_feature(n); feature == LanguageFeature::Unknown) {
                return fail(name.span, fmt::format("unknown language feature '{}'", n));
            } else if (feature == LanguageFeature::NotAvailable) {
                return fail(name.span, fmt::format("language feature '{}' is not available", n));
            }
        }
    }
    return true;
}

// Enters every module-scope name in the name table and builds the module
// lists. A first walk decodes each declaration once, keeping what the
// lists need in small per-declaration arrays and counting each list; a
// second walk over those arrays enters the names and fills the lists, each
// reserved to its count, so the lists hold no spare capacity and no
// declaration is decoded twice. In a large module the source text of the
// names is no longer cached, so the second walk asks for the text of a name
// some declarations ahead of the one it reads.
bool Resolver::collect_globals() {
    const auto n = static_cast<std::uint32_t>(tree_.decls.size());
    globals_.reserve(n);
    decl_names_.resize(n);
    std::vector<Span> spans(n);
    std::vector<ShaderStage> stages;  // of the entry points, in order
    // One counter per list kind up to EntryPoint. Each counter gives the next free position in its
    // list during the first walk.
    std::uint32_t counts[static_cast<std::size_t>(ModuleListKind::EntryPoint) + 1] = {};
    std::size_t arguments = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const GlobalDecl decl = tree_.decls[i];
        decl_names_[i] = decl_name(decl).span;
        spans[i] = decl.span;
        ModuleListKind list = ModuleListKind::None;
        if (std::holds_alternative<VarDecl>(decl.node)) {
            list = ModuleListKind::GlobalVariable;
        } else if (auto* value = std::get_if<ValueDecl>(&decl.node)) {
            list = value->kind == ValueKind::Override ? ModuleListKind::Override : ModuleListKind::Constant;
        } else if (auto* f = std::get_if<FunctionDecl>(&decl.node)) {
            // Summed over all functions, entry points included, so that function_arguments is
            // reserved once for every signature.
            arguments += f->params.count;
            if (auto stage = entry_stage(tree_, f->attributes)) {
                list = ModuleListKind::EntryPoint;
                // stages grows in step with the EntryPoint counter, so the entry's index finds its
                // stage in the second walk.
                stages.push_back(*stage);
            } else {
                list = ModuleListKind::Function;
            }
        } else if (std::holds_alternative<StructDecl>(decl.node)) {
            // A struct is not counted in any list. Its index is replaced by the type handle once
            // resolve_struct has run.
            detail_->declarations[i] = {ModuleListKind::Type, 0};
            continue;
        }
        if (list != ModuleListKind::None)
            detail_->declarations[i] = {list, counts[static_cast<std::size_t>(list)]++};
    }
    const auto count = [&](ModuleListKind list) { return counts[static_cast<std::size_t>(list)]; };
    module_.function_arguments.reserve(arguments);
    module_.global_variables.reserve(count(ModuleListKind::GlobalVariable));
    module_.overrides.reserve(count(ModuleListKind::Override));
    module_.constants.reserve(count(ModuleListKind::Constant));
    module_.entry_points.reserve(count(ModuleListKind::EntryPoint));
    module_.functions.reserve(count(ModuleListKind::Function));
    // A function's record before its signature is resolved.
    const auto function_at = [](std::string_view name, Span span) {
        Function fn;
        fn.name = name;
        fn.span = span;
        return fn;
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        // Asks for the name text kTextAhead declarations early, so that text is ready when the
        // loop reaches it.
        if (i + kTextAhead < n) tree_.prefetch_text(decl_names_[i + kTextAhead].start);
        const Span name_span = decl_names_[i];
        const std::string_view name = tree_.text(name_span);
        // A name with no text is not entered, so several nameless declarations cannot clash as
        // redeclarations.
        if (!name.empty()) {
            // Marks the name's class so that find_global can reject any name whose class no global
            // uses without probing the table.
            global_classes_[name_class(name)] = true;
            // insert returns true when the name is already present. A second declaration of the
            // same name therefore fails here, at its own name.
            if (globals_.insert(name, i)) return fail(name_span, fmt::format("redeclaration of '{}'", name));
        }
        const ModuleListEntry entry = detail_->declarations[i];
        switch (entry.list) {
            case ModuleListKind::GlobalVariable: {
                GlobalVariable g;
                g.name = name;
                g.span = spans[i];
                module_.global_variables.push_back(g);
                break;
            }
            case ModuleListKind::Override:
                module_.overrides.push_back(Override{name, std::nullopt, 0, spans[i]});
                break;
            case ModuleListKind::Constant:
                module_.constants.push_back(Constant{name, 0, spans[i]});
                break;
            case ModuleListKind::EntryPoint: {
                EntryPoint ep;
                ep.name = name;
                ep.stage = stages[entry.index];
                ep.function = function_at(name, spans[i]);
                module_.entry_points.push_back(ep);
                break;
            }
            case ModuleListKind::Function:
                module_.functions.push_back(function_at(name, spans[i]));
                break;
            default: break;
        }
    }
    return true;
}

// Orders the declarations other than functions so that each comes after
// the declarations it refers to; a cycle is an error. Whether a declaration
// is a function is read from its module-list entry, so the walk decodes
// only the declarations it collects references from.
bool Resolver::order_globals(std::vector<std::uint32_t>& order) {
    const auto n = static_cast<std::uint32_t>(tree_.decls.size());
    // Every declaration starts NotReached. Walks from earlier roots leave their declarations
    // Resolved, so later roots skip them.
    progress_.assign(n, Progress::NotReached);
    order.reserve(n);
    for (std::uint32_t root = 0; root < n; ++root) {
        if (root + kTextAhead < n) tree_.prefetch_text(decl_names_[root + kTextAhead].start);
        // Functions are never roots, and they are never entered as dependencies either, so they
        // stay out of the order.
        if (is_function(root) || progress_[root] != Progress::NotReached) continue;
        // The walk reports declarations in post order, so dependencies come first. With `const a =
        // b; const b = 1;` the walk from a enters b, finishes b and then a, and the order is [b,
        // a].
        if (!visit_dependencies(root, [&](std::uint32_t decl) {
                order.push_back(decl);
                return true;
            }))
            return false;
    }
    return true;
}

// Depth first and iterative, so that a long chain of declarations cannot
// exhaust the stack. The declarations that one refers to are collected when
// the walk enters it.
template <class Done>
bool Resolver::visit_dependencies(std::uint32_t root, Done done) {
    // Marks the declaration UnderWay and pushes a frame. The frame's range in dependencies_ holds
    // the non-function globals that the declaration names. Because dependencies_ is shared as a
    // stack, a child's range always lies above its parent's range.
    const auto enter = [&](std::uint32_t decl) {
        progress_[decl] = Progress::UnderWay;
        DependencyFrame frame;
        frame.decl = decl;
        frame.first = frame.next = static_cast<std::uint32_t>(dependencies_.size());
        // references_ is scratch space reused by every entry. It is used up here before enter
        // returns, so the next entry may clear it.
        references_.clear();
        collect_global_refs(tree_, tree_.decls[decl], references_);
        for (const std::string_view ref : references_) {
            auto global = find_global(ref);
            // Names that match no global, such as predeclared ones, are dropped. A name written
            // twice is pushed twice, and the second copy is skipped once that declaration is
            // Resolved.
            if (global && !is_function(*global)) dependencies_.push_back(*global);
        }
        frame.end = static_cast<std::uint32_t>(dependencies_.size());
        dependency_stack_.push_back(frame);
    };
    enter(root);
    while (!dependency_stack_.empty()) {
        // frame is fetched again each time round, because enter may grow dependency_stack_ and
        // invalidate an earlier reference.
        DependencyFrame& frame = dependency_stack_.back();
        if (frame.next < frame.end) {
            const std::uint32_t dep = dependencies_[frame.next++];
            // An UnderWay declaration is still on the stack, so reaching it closes a cycle. A
            // declaration that refers to itself is a cycle of one.
            if (progress_[dep] == Progress::UnderWay) {
                std::vector<std::uint32_t> path;
                for (const DependencyFrame& f : dependency_stack_) path.push_back(f.decl);
                return fail_cycle(path, dep);
            }
            if (progress_[dep] == Progress::NotReached) enter(dep);
            continue;
        }
        const std::uint32_t decl = frame.decl;
        // The finished frame's dependencies are the topmost range, so cutting dependencies_ back
        // to its first entry removes exactly them.
        dependencies_.resize(frame.first);
        dependency_stack_.pop_back();
        progress_[decl] = Progress::Resolved;
        // A false return from done, such as a failed resolution, ends the walk at once.
        if (!done(decl)) return false;
    }
    return true;
}

// Dispatches on the declaration kind. Function declarations return true here, because signatures
// and bodies are resolved by other methods.
bool Resolver::resolve_global(std::uint32_t index) {
    const GlobalDecl decl = tree_.decls[index];
    bool ok = std::visit(
        [&](const auto& n) -> bool {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, VarDecl>) {
                return resolve_global_var(index, n);
            } else if constexpr (std::is_same_v<T, ValueDecl>) {
                return resolve_global_value(index, n);
            } else if constexpr (std::is_same_v<T, StructDecl>) {
                return resolve_struct(index, n);
            } else if constexpr (std::is_same_v<T, AliasDecl>) {
                // An alias's type is kept in global_types_ for uses of its name, and in
                // alias_types, which run sorts.
                auto t = resolve_type(n.type);
                if (!t) return false;
                global_types_[index] = *t;
                detail_->alias_types.emplace_back(index, *t);
                return true;
            } else if constexpr (std::is_same_v<T, ConstAssertDecl>) {
                // The condition must be a bool, must be a const-expression with a known value, and
                // that value must be true. The first check that fails gives the error.
                auto op = operand(n.condition);
                if (!op) return false;
                if (op->type == kNoType || arena_.inner(op->type).index() != 0 ||
                    *arena_.scalar_of(op->type) != kBool)
                    return fail(tree_.expr(n.condition).span, "const_assert condition must be a bool");
                if (op->stage != EvaluationStage::Const || !op->value)
                    return fail(tree_.expr(n.condition).span, "const_assert condition must be a const-expression");
                if (!std::get<bool>(op->value->scalar))
                    return fail(tree_.expr(n.condition).span, "const_assert failed");
                return true;
            } else {
                return true;
            }
        },
        decl.node);
    return ok;
}

// Member names must be unique, and each member's type is resolved in declaration order. @align and
// @size are read into the member's input before the struct type is built from all the members.
bool Resolver::resolve_struct(std::uint32_t index, const StructDecl& decl) {
    auto list = tree_.list(decl.members);
    std::vector<StructMemberInput> members;
    members.reserve(list.size());
    NameSet names(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const StructMemberDecl& m = list[i];
        if (!names.insert(tree_.text(m.name)))
            return fail(m.name.span, fmt::format("duplicate member '{}'", tree_.text(m.name)));
        auto type = resolve_type(m.type);
        if (!type) return false;
        StructMemberInput input;
        input.name = std::string(tree_.text(m.name));
        input.type = *type;
        input.span = m.span;
        for (const Attribute& a : tree_.list(m.attributes)) {
            if (a.kind == AttributeKind::Align || a.kind == AttributeKind::Size) {
                auto v = attribute_u32(a);
                if (!v) return false;
                if (a.kind == AttributeKind::Align) {
                    // Clearing the lowest set bit leaves zero only for a power of two. For 8, 8 &
                    // 7 is 0 and passes; for 12, 12 & 11 is 8 and fails. Zero is rejected first
                    // because 0 & (0 − 1) is also 0.
                    if (*v == 0 || (*v & (*v - 1)) != 0)
                        return fail(a.span, "@align must be a positive power of two");
                    input.align = *v;
                } else {
                    input.size = *v;
                }
            }
        }
        // Runs after @align and @size were read. Those attributes have already failed above if
        // their argument is bad.
        if (!check_attributes(tree_.list(m.attributes))) return false;
        members.push_back(std::move(input));
    }
    TypeHandle t = arena_.declared_structure(std::string(tree_.text(decl.name)), members);
    global_types_[index] = t;
    // From here on, a struct's declaration entry holds its type handle rather than a list
    // position.
    detail_->declarations[index] = {ModuleListKind::Type, t};
    return true;
}

// Resolves the argument at position arg. It must be an integer scalar, a const-expression with a
// known value, and within the u32 range. For @align(16) the result is 16. On any failure the error
// is recorded and nullopt is returned.
std::optional<std::uint32_t> Resolver::attribute_u32(const Attribute& attribute, std::size_t arg) {
    auto args = tree_.list(attribute.args);
    if (arg >= args.size()) {
        fail(attribute.span, fmt::format("@{} needs an argument", tree_.text(attribute.name)));
        return std::nullopt;
    }
    ExprId e = args[arg];
    auto op = operand(e);
    if (!op) return std::nullopt;
    Span span = tree_.expr(e).span;
    auto s = op->type == kNoType ? std::nullopt : arena_.scalar_of(op->type);
    if (!s || !std::holds_alternative<ScalarType>(arena_.inner(op->type)) || !is_integer(*s)) {
        fail(span, fmt::format("@{} argument must be an integer", tree_.text(attribute.name)));
        return std::nullopt;
    }
    if (op->stage != EvaluationStage::Const || !op->value) {
        fail(span, fmt::format("@{} argument must be a const-expression", tree_.text(attribute.name)));
        return std::nullopt;
    }
    std::int64_t v = std::get<std::int64_t>(op->value->scalar);
    // Values from 0 through 0xffffffff fit a u32. Anything outside that range fails.
    if (v < 0 || v > 0xffffffffll) {
        fail(span, fmt::format("@{} argument must not be negative", tree_.text(attribute.name)));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// Reads the constant that was recorded for the first argument when it was checked. Only call this
// after check_attributes has passed on the same attributes: it does no check of its own.
std::uint32_t Resolver::checked_u32(const Attribute& attribute) {
    const ExpressionInfo i = info(tree_.list(attribute.args)[0]);
    return static_cast<std::uint32_t>(std::get<std::int64_t>(detail_->constants.find(i.constant, converted_)->scalar));
}

// Checks the attributes that name enumerants or take constant arguments
// and that no unknown attribute is used. Attributes whose placement is
// wrong are left to validation.
bool Resolver::check_attributes(std::span<const Attribute> attributes) {
    // Stops at the first attribute that fails. Attribute kinds not listed below pass without any
    // check.
    for (const Attribute& a : attributes) {
        auto args = tree_.list(a.args);
        switch (a.kind) {
            case AttributeKind::Other:
                return fail(a.name.span, fmt::format("unknown attribute '@{}'", tree_.text(a.name)));
            case AttributeKind::Location:
            case AttributeKind::Binding:
            case AttributeKind::Group:
            case AttributeKind::Id:
            case AttributeKind::BlendSrc:
                if (!attribute_u32(a)) return false;
                break;
            case AttributeKind::Builtin: {
                if (args.size() != 1) return fail(a.span, "@builtin takes one built-in value name");
                auto name = enumerant_argument(args[0]);
                if (!name) return false;
                if (!is_builtin_value_name(*name))
                    return fail(tree_.expr(args[0]).span, fmt::format("unknown built-in value '{}'", *name));
                break;
            }
            case AttributeKind::Interpolate: {
                if (args.empty() || args.size() > 2)
                    return fail(a.span, "@interpolate takes an interpolation type and an optional sampling");
                auto type = enumerant_argument(args[0]);
                if (!type) return false;
                if (!is_interpolation_type(*type))
                    return fail(tree_.expr(args[0]).span, fmt::format("unknown interpolation type '{}'", *type));
                if (args.size() == 2) {
                    auto sampling = enumerant_argument(args[1]);
                    if (!sampling) return false;
                    if (!is_interpolation_sampling(*sampling))
                        return fail(tree_.expr(args[1]).span,
                                    fmt::format("unknown interpolation sampling '{}'", *sampling));
                }
                break;
            }
            case AttributeKind::WorkgroupSize: {
                if (args.empty() || args.size() > 3) return fail(a.span, "@workgroup_size takes one to three sizes");
                for (ExprId arg : args) {
                    auto op = operand(arg);
                    if (!op) return false;
                    auto s = op->type == kNoType ? std::nullopt : arena_.scalar_of(op->type);
                    if (!s || !std::holds_alternative<ScalarType>(arena_.inner(op->type)) || !is_integer(*s))
                        return fail(tree_.expr(arg).span, "@workgroup_size arguments must be integers");
                    // Both const-expressions and override-expressions are accepted here. Only a
                    // runtime expression is rejected.
                    if (op->stage == EvaluationStage::Runtime)
                        return fail(tree_.expr(arg).span,
                                    "@workgroup_size arguments must be const- or override-expressions");
                    // The lower bound is checked only when a value is known. An
                    // override-expression without a value passes this check.
                    if (op->value && std::get<std::int64_t>(op->value->scalar) < 1)
                        return fail(tree_.expr(arg).span, "@workgroup_size arguments must be at least 1");
                }
                break;
            }
            case AttributeKind::Diagnostic: {
                const Ident severity = tree_.diagnostic(a).severity;
                if (!is_diagnostic_severity(tree_.text(severity)))
                    return fail(severity.span,
                                fmt::format("unknown diagnostic severity '{}'", tree_.text(severity)));
                break;
            }
            default: break;
        }
    }
    return true;
}

// Resolves the address space, the access mode and the type of a module-scope variable, and records
// its binding. It also records the use that names of this variable resolve to.
bool Resolver::resolve_global_var(std::uint32_t index, const VarDecl& decl) {
    GlobalVariable& g = module_.global_variables[detail_->declarations[index].index];
    if (!check_attributes(tree_.list(decl.attributes))) return false;
    std::optional<AddressSpace> space;
    std::optional<AccessMode> access;
    auto targs = tree_.list(decl.template_args);
    // The first template argument names the address space and the optional second names the access
    // mode. A third argument is an error.
    if (!targs.empty()) {
        auto name = enumerant_argument(targs[0]);
        if (!name) return false;
        space = address_space_named(*name);
        if (!space) return fail(tree_.expr(targs[0]).span, fmt::format("unknown address space '{}'", *name));
        if (targs.size() > 1) {
            auto mode = enumerant_argument(targs[1]);
            if (!mode) return false;
            access = access_mode_named(*mode);
            if (!access) return fail(tree_.expr(targs[1]).span, fmt::format("unknown access mode '{}'", *mode));
        }
        if (targs.size() > 2) return fail(tree_.expr(targs[2]).span, "too many template arguments for 'var'");
    }
    std::optional<TypeHandle> type;
    if (is_set(decl.type)) {
        type = resolve_type(decl.type);
        if (!type) return false;
    }
    // With a declared type, the initializer is converted to that type. Without one, it is
    // concretized, and its type becomes the variable's type.
    if (is_set(decl.initializer)) {
        auto init = operand(decl.initializer);
        if (!init) return false;
        if (init->stage == EvaluationStage::Runtime)
            return fail(tree_.expr(decl.initializer).span,
                        "a module-scope variable's initializer must be a const- or override-expression");
        auto converted = type ? convert_operand(decl.initializer, *init, *type)
                              : concretize_operand(decl.initializer, *init);
        if (!converted) return false;
        type = converted->type;
    }
    if (!type) return fail(decl.name.span, fmt::format("the type of '{}' cannot be inferred", tree_.text(decl.name)));
    const TypeInner& inner = arena_.inner(*type);
    // Without an explicit address space, textures and samplers go to Handle and every other type
    // goes to Private.
    if (!space) {
        space = std::holds_alternative<TextureType>(inner) || std::holds_alternative<SamplerType>(inner)
                    ? AddressSpace::Handle
                    : AddressSpace::Private;
    }
    // Handle variables default to Read. Any other space takes default_access of that space.
    if (!access) access = *space == AddressSpace::Handle ? AccessMode::Read : default_access(*space);
    // Atomics are rejected in uniform memory and in read-only storage memory, at any depth of
    // arrays or struct members.
    if ((*space == AddressSpace::Uniform || (*space == AddressSpace::Storage && *access == AccessMode::Read)) &&
        contains_atomic(arena_, *type))
        return fail(decl.name.span, fmt::format("atomics in '{}' need read_write storage memory",
                                                tree_.text(decl.name)));
    g.space = *space;
    g.access = *access;
    g.type = *type;
    std::optional<std::uint32_t> group, binding;
    // check_attributes already validated these attributes above, so checked_u32 can read them. A
    // binding is recorded only when both @group and @binding are present.
    for (const Attribute& a : tree_.list(decl.attributes)) {
        if (a.kind == AttributeKind::Group) group = checked_u32(a);
        if (a.kind == AttributeKind::Binding) binding = checked_u32(a);
    }
    if (group && binding) g.binding = ResourceBinding{*group, *binding};
    // A name of this variable resolves to a reference in the variable's space and access mode,
    // evaluated at runtime.
    ExpressionInfo use;
    use.type = ExpressionType{*type, ReferenceView{*space, *access}};
    use.stage = EvaluationStage::Runtime;
    set_global_use(index, use);
    return true;
}

// Handles override and const declarations. An override keeps its @id and may have no initializer,
// but must end up with a scalar type. A const needs a const-expression initializer with a known
// value.
bool Resolver::resolve_global_value(std::uint32_t index, const ValueDecl& decl) {
    if (!check_attributes(tree_.list(decl.attributes))) return false;
    std::optional<TypeHandle> type;
    if (is_set(decl.type)) {
        type = resolve_type(decl.type);
        if (!type) return false;
    }
    ExpressionInfo use;
    if (decl.kind == ValueKind::Override) {
        Override& o = module_.overrides[detail_->declarations[index].index];
        for (const Attribute& a : tree_.list(decl.attributes))
            if (a.kind == AttributeKind::Id) o.id = checked_u32(a);
        if (is_set(decl.initializer)) {
            auto init = operand(decl.initializer);
            if (!init) return false;
            if (init->stage == EvaluationStage::Runtime)
                return fail(tree_.expr(decl.initializer).span,
                            "an override's initializer must be a const- or override-expression");
            auto converted = type ? convert_operand(decl.initializer, *init, *type)
                                  : concretize_operand(decl.initializer, *init);
            if (!converted) return false;
            type = converted->type;
        }
        if (!type)
            return fail(decl.name.span, fmt::format("the type of '{}' cannot be inferred", tree_.text(decl.name)));
        auto s = arena_.scalar_of(*type);
        // An override's type must be a scalar, both in its structure and by scalar_of.
        if (!std::holds_alternative<ScalarType>(arena_.inner(*type)) || !s)
            return fail(decl.name.span, "an override must have a scalar type");
        o.type = *type;
        use.type = ExpressionType{*type, std::nullopt};
        use.stage = EvaluationStage::Override;
        set_global_use(index, use);
        return true;
    }
    // This point is reached only for a non-override value, and such a value needs an initializer.
    if (!is_set(decl.initializer)) return fail(decl.name.span, "a 'const' declaration needs an initializer");
    auto init = operand(decl.initializer);
    if (!init) return false;
    if (init->stage != EvaluationStage::Const || !init->value)
        return fail(tree_.expr(decl.initializer).span, "a 'const' initializer must be a const-expression");
    Operand value = *init;
    if (type) {
        auto converted = convert_operand(decl.initializer, *init, *type);
        if (!converted) return false;
        value = *converted;
    }
    Constant& c = module_.constants[detail_->declarations[index].index];
    // The module record gets the concretized type. use keeps the type as evaluated, so references
    // to the const see that type rather than the concrete one.
    c.type = arena_.concretize(value.type);
    use.type = ExpressionType{value.type, std::nullopt};
    use.stage = EvaluationStage::Const;
    // The value is stored in the shared constant table, and its handle goes into use.constant.
    use.constant = detail_->constants.push_back(*value.value);
    set_global_use(index, use);
    return true;
}

// Fills the parameters and the result of the function or entry point's record, as found through
// its module-list entry.
bool Resolver::resolve_function_signature(std::uint32_t index, const FunctionDecl& decl) {
    ModuleListEntry entry = detail_->declarations[index];
    Function& fn = entry.list == ModuleListKind::EntryPoint ? module_.entry_points[entry.index].function
                                                            : module_.functions[entry.index];
    if (!check_attributes(tree_.list(decl.attributes))) return false;
    auto params = tree_.list(decl.params);
    // The number of parameters is capped at PackedResolution::kMaxMember.
    if (params.size() > PackedResolution::kMaxMember)
        return fail(decl.name.span, fmt::format("too many parameters in '{}'", tree_.text(decl.name)));
    NameSet names(params.size());
    // The function's arguments form one contiguous run starting at the current end of
    // function_arguments. Each resolved parameter extends the count by one, so the count matches
    // the parameters handled so far.
    fn.arguments = ListSlice{static_cast<std::uint32_t>(module_.function_arguments.size()), 0};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param p = params[i];
        if (!names.insert(tree_.text(p.name)))
            return fail(p.name.span, fmt::format("redeclaration of parameter '{}'", tree_.text(p.name)));
        if (!check_attributes(tree_.list(p.attributes))) return false;
        auto type = resolve_type(p.type);
        if (!type) return false;
        module_.function_arguments.push_back(FunctionArgument{p.name.span, *type});
        ++fn.arguments.count;
    }
    if (is_set(decl.return_type)) {
        if (!check_attributes(tree_.list(decl.return_attributes))) return false;
        auto type = resolve_type(decl.return_type);
        if (!type) return false;
        fn.result = FunctionResult{*type};
    }
    return true;
}

// Makes this function current, enters its parameters as locals, resolves the body and then clears
// the function state again. The signature must already be resolved, because the parameter types
// come from the argument list.
bool Resolver::resolve_function_body(std::uint32_t index, const FunctionDecl& decl) {
    ModuleListEntry entry = detail_->declarations[index];
    current_function_ = entry.list == ModuleListKind::EntryPoint ? &module_.entry_points[entry.index].function
                                                                 : &module_.functions[entry.index];
    current_decl_ = index;
    current_result_ = current_function_->result ? std::optional<TypeHandle>(current_function_->result->type)
                                                : std::nullopt;
    // Local variables added while this body is resolved form the run that starts here.
    current_function_->local_variables = ListSlice{static_cast<std::uint32_t>(module_.local_variables.size()), 0};
    clear_locals();
    auto params = tree_.list(decl.params);
    const std::span<const FunctionArgument> arguments = module_.arguments_of(*current_function_);
    for (std::uint32_t i = 0; i < params.size(); ++i) {
        ExpressionInfo use;
        use.type = ExpressionType{arguments[i].type, std::nullopt};
        use.stage = EvaluationStage::Runtime;
        // A parameter name resolves to (declaration index, parameter position). Its type is the
        // resolved argument type.
        push_local(LocalName{tree_.text(params[i].name), Resolution{ResolutionKind::Parameter, index, i}, use});
    }
    // The body's top-level declarations share the parameters' scope.
    bool ok = resolve_block(decl.body, false);
    // Cleared whether or not the body resolved, so nothing leaks into the next declaration.
    current_function_ = nullptr;
    clear_locals();
    return ok;
}

// Reports the cycle that closes when the declaration on top of the depth-first
// `stack` refers back to `first` (further down the stack): at the name of
// the cycle's earliest declaration in the source, with the whole cycle in the
// message, starting and ending there: 'A' -> 'S2' -> 'S1' -> 'A'.
bool Resolver::fail_cycle(std::span<const std::uint32_t> stack, std::uint32_t first) {
    // Keeps the part of the stack from `first` upward, which is the cycle.
    std::vector<std::uint32_t> cycle;
    bool on_cycle = false;
    for (const std::uint32_t decl : stack) {
        on_cycle = on_cycle || decl == first;
        if (on_cycle) cycle.push_back(decl);
    }
    // Rotates so that the lowest declaration index, the earliest in the source, comes first. For a
    // stack [a(2), c(9), b(4)] with first c, the cycle is [c, b]. After rotation it is [b, c], and
    // the message reads 'b' -> 'c' -> 'b' at b's name.
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    std::string path;
    for (std::uint32_t decl : cycle) path += fmt::format("'{}' -> ", tree_.text(decl_name(tree_.decls[decl])));
    path += fmt::format("'{}'", tree_.text(decl_name(tree_.decls[cycle.front()])));
    return fail(decl_name(tree_.decls[cycle.front()]).span, "cyclic dependency: " + path);
}

// Calls between user functions may not form a cycle.
bool Resolver::check_recursion() {
    // Builds a compressed adjacency list from calls_, then runs an iterative depth-first search
    // over it. Any callee still on the stack means recursion, which fail_cycle reports.
    const std::size_t n = tree_.decls.size();
    enum : std::uint8_t { kNew, kOnStack, kDone };
    // The calls of each function, in source order, are calls_[first[decl]]
    // up to calls_[first[decl + 1]]: bodies are resolved in declaration order.
    std::vector<std::uint32_t> first(n + 1, 0);
    // Each edge is counted at its caller + 1, and a prefix sum then gives where each caller's run
    // starts. For edges with callers [0, 0, 3] and n = 4, the counts [0, 2, 0, 0, 1] become [0, 2,
    // 2, 2, 3]. Declaration 0 owns edges 0 to 1, and declaration 3 owns edge 2.
    for (const CallEdge& edge : calls_) ++first[edge.caller + 1];
    for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
    std::vector<std::uint8_t> state(n, kNew);
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;
    for (std::uint32_t root = 0; root < n; ++root) {
        // Declarations already explored, or with no calls, are not used as roots.
        if (state[root] != kNew || first[root] == first[root + 1]) continue;
        stack.emplace_back(root, first[root]);
        state[root] = kOnStack;
        while (!stack.empty()) {
            // next is advanced before emplace_back, which may move the stack and invalidate these
            // references. The loop then fetches them again.
            auto& [node, next] = stack.back();
            if (next < first[node + 1]) {
                CallEdge edge = calls_[next++];
                if (state[edge.callee] == kOnStack) {
                    std::vector<std::uint32_t> path;
                    for (const auto& [caller, next_call] : stack) path.push_back(caller);
                    return fail_cycle(path, edge.callee);
                }
                if (state[edge.callee] == kNew) {
                    state[edge.callee] = kOnStack;
                    stack.emplace_back(edge.callee, first[edge.callee]);
                }
                continue;
            }
            state[node] = kDone;
            stack.pop_back();
        }
    }
    return true;
}

// Returns nullopt at once when no global name shares this name's class. Otherwise it looks the
// name up in the table.
std::optional<std::uint32_t> Resolver::find_global(std::string_view name) const {
    if (!global_classes_[name_class(name)]) return std::nullopt;
    return globals_.find(name);
}

// Below the indexing threshold, locals are searched from newest to oldest, so the innermost
// declaration wins. Above it, the hash map holds the innermost index for each name.
const Resolver::LocalName* Resolver::find_local(std::string_view name) const {
    if (locals_indexed_) {
        const auto found = innermost_local_.find(name);
        return found == innermost_local_.end() ? nullptr : &locals_[found->second];
    }
    for (auto it = locals_.rbegin(); it != locals_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// Makes this local the innermost entry for its name. The entry it replaces is kept in shadowed, or
// kNotShadowing if the name had none, so that closing a scope can restore it.
void Resolver::index_local(std::uint32_t index) {
    LocalName& local = locals_[index];
    const auto [slot, inserted] = innermost_local_.try_emplace(local.name, index);
    local.shadowed = inserted ? kNotShadowing : slot->second;
    slot->second = index;
}

// Locals stay unindexed while they are few. The first push past kIndexedLocals indexes them all.
void Resolver::push_local(LocalName local) {
    locals_.push_back(local);
    const auto index = static_cast<std::uint32_t>(locals_.size() - 1);
    if (locals_indexed_) {
        index_local(index);
    } else if (locals_.size() > kIndexedLocals) {
        // Indexes every local in push order, so the shadow chains come out as they would have if
        // each local had been indexed on its push.
        for (std::uint32_t i = 0; i <= index; ++i) index_local(i);
        locals_indexed_ = true;
    }
}

// Pops the locals of the innermost scope. When indexed, they are undone newest first: each name
// goes back to the local it shadowed, or leaves the map. For example, an inner x at 7 that
// shadowed x at 3 sets the map back to x → 3.
void Resolver::close_local_scope() {
    const std::size_t start = scope_starts_.back();
    while (locals_indexed_ && locals_.size() > start) {
        const LocalName& last = locals_.back();
        if (last.shadowed == kNotShadowing) {
            innermost_local_.erase(last.name);
        } else {
            innermost_local_[last.name] = last.shadowed;
        }
        locals_.pop_back();
    }
    // Covers the unindexed case, where the loop above did nothing.
    locals_.resize(start);
    scope_starts_.pop_back();
}

void Resolver::clear_locals() {
    // Name by name rather than clear(), whose cost is that of the largest
    // table so far and would be paid again for every function.
    scope_starts_.assign(1, 0);
    close_local_scope();
    // close_local_scope popped the only start, so the outermost scope is set up again.
    scope_starts_.assign(1, 0);
    locals_indexed_ = false;
}

// Packs the resolution into the per-identifier table. CompactResolution may also use the shared
// resolution_overflow.
void Resolver::set_resolution(TemplatedIdentId id, Resolution r) {
    detail_->identifiers[static_cast<std::uint32_t>(id)] = CompactResolution(r, detail_->resolution_overflow);
}

// Moves aside the state of the function being resolved, so that a module-scope declaration
// resolved in the middle of a body sees no locals and no current function. The destructor puts it
// back.
Resolver::ModuleScope::ModuleScope(Resolver& r) : r_(r), active_(r.current_function_ != nullptr || !r.locals_.empty()) {
    // Between bodies there is nothing to set aside.
    if (!active_) return;
    locals_ = std::move(r.locals_);
    scope_starts_ = std::move(r.scope_starts_);
    innermost_local_ = std::move(r.innermost_local_);
    locals_indexed_ = r.locals_indexed_;
    current_decl_ = r.current_decl_;
    current_function_ = r.current_function_;
    current_result_ = r.current_result_;
    r.locals_.clear();
    r.scope_starts_.clear();
    r.innermost_local_.clear();
    r.locals_indexed_ = false;
    r.current_function_ = nullptr;
    r.current_result_.reset();
}

// Restores the state saved by the constructor, including current_decl_, on every exit path of the
// scope.
Resolver::ModuleScope::~ModuleScope() {
    if (!active_) return;
    r_.locals_ = std::move(locals_);
    r_.scope_starts_ = std::move(scope_starts_);
    r_.innermost_local_ = std::move(innermost_local_);
    r_.locals_indexed_ = locals_indexed_;
    r_.current_decl_ = current_decl_;
    r_.current_function_ = current_function_;
    r_.current_result_ = current_result_;
}

// Resolves a declaration that is not a function, together with its unresolved dependencies. This
// happens only during the source-order walk; in phase order everything is already resolved in
// order.
bool Resolver::ensure_global(std::uint32_t decl) {
    // Inside a module-scope declaration, the ones it refers to are resolved
    // before it, as in the phase order; any other use is an error there.
    if (!on_demand_ || in_global_ || progress_[decl] == Progress::Resolved) return true;
    ModuleScope scope(*this);
    in_global_ = true;
    // The same walk as order_globals, but each declaration is resolved when it finishes.
    // Dependencies are therefore resolved first, and a cycle is reported as it is found.
    const bool ok = visit_dependencies(decl, [&](std::uint32_t d) { return resolve_global(d); });
    in_global_ = false;
    return ok;
}

// Any declaration that is not a function needs no signature and passes.
bool Resolver::ensure_signature(std::uint32_t decl) {
    if (!on_demand_ || signature_started_[decl]) return true;
    const GlobalDecl d = tree_.decls[decl];
    const auto* f = std::get_if<FunctionDecl>(&d.node);
    return !f || ensure_signature(decl, *f);
}

bool Resolver::ensure_signature(std::uint32_t decl, const FunctionDecl& f) {
    if (!on_demand_ || signature_started_[decl]) return true;
    // Marked before resolving, so that a repeated request during or after this attempt does not
    // start it again, even if it fails.
    signature_started_[decl] = true;
    ModuleScope scope(*this);
    return resolve_function_signature(decl, f);
}

// Runs three passes: the non-function declarations in dependency order, then every signature, then
// every body. Because bodies run after all signatures, any call can find its callee's signature.
// The first failure stops all later work.
bool Resolver::resolve_by_phase() {
    bool ok = true;
    for (std::size_t i = 0; ok && i < order_.size(); ++i) {
        ok = resolve_global(order_[i]);
        // converted_ is emptied after each declaration, so what one declaration put there does not
        // carry over into the next.
        converted_.clear();
    }
    // The module lists already say which declarations are functions, so the
    // other declarations are not decoded again.
    for (std::uint32_t i = 0; ok && i < tree_.decls.size(); ++i) {
        if (!is_function(i)) continue;
        const GlobalDecl decl = tree_.decls[i];
        if (auto* f = std::get_if<FunctionDecl>(&decl.node)) ok = resolve_function_signature(i, *f);
        converted_.clear();
    }
    for (std::uint32_t i = 0; ok && i < tree_.decls.size(); ++i) {
        if (!is_function(i)) continue;
        const GlobalDecl decl = tree_.decls[i];
        if (auto* f = std::get_if<FunctionDecl>(&decl.node)) ok = resolve_function_body(i, *f);
        converted_.clear();
    }
    return ok;
}

// Walks the declarations once in source order. A non-function declaration is resolved through
// ensure_global. A function has its signature ensured and its body resolved at once.
bool Resolver::resolve_in_source_order() {
    const auto n = static_cast<std::uint32_t>(tree_.decls.size());
    progress_.assign(n, Progress::NotReached);
    signature_started_.assign(n, false);
    // on_demand_ lets ensure_global and ensure_signature act only during this walk. It also tells
    // fail to flag errors raised here.
    on_demand_ = true;
    bool ok = true;
    for (std::uint32_t i = 0; ok && i < n; ++i) {
        globals_.expect(tree_.text(decl_names_[i]), i);
        if (!is_function(i)) {
            ok = ensure_global(i);
        } else {
            const GlobalDecl decl = tree_.decls[i];
            if (auto* f = std::get_if<FunctionDecl>(&decl.node)) {
                ok = ensure_signature(i, *f) && resolve_function_body(i, *f);
            }
        }
        converted_.clear();
    }
    on_demand_ = false;
    return ok;
}

// Runs the stages in order, and each stage runs only if the one before it succeeded.
// check_recursion follows either order, because both resolve bodies in declaration order and
// calls_ then stays grouped by caller.
std::expected<Module, ParseError> Resolver::run(Order order) {
    bool ok = check_directives() && collect_globals();
    if (ok) ok = order == Order::SourceOrder ? resolve_in_source_order() : order_globals(order_) && resolve_by_phase();
    if (ok) ok = check_recursion();
    if (ok) {
        // alias_types is sorted by declaration index then type, and local_uses by statement,
        // whatever order resolution produced them in.
        std::sort(detail_->alias_types.begin(), detail_->alias_types.end());
        std::sort(detail_->local_uses.begin(), detail_->local_uses.end(),
                  [](const LocalUse& a, const LocalUse& b) { return a.statement < b.statement; });
    }
    if (!ok) {
        // A failure that never called fail still yields an error.
        if (!error_) error_ = ParseError{"resolution failed", {}, {}};
        return std::unexpected(std::move(*error_));
    }
    // The type arena is taken, and detail_ is shared, so the Module keeps the tree and the side
    // tables alive.
    module_.types = arena_.take();
    module_.source = tree_.source_text();
    module_.detail = detail_;
    return std::move(module_);
}

// Tries the source-order walk first. Its result stands unless it failed with an error that
// error_needs_phase_order flags.
std::expected<Module, ParseError> resolve(SyntaxTree tree) {
    Resolver resolver(std::move(tree));
    auto module = resolver.run(Resolver::Order::SourceOrder);
    if (module || !resolver.error_needs_phase_order()) return module;
    // The walk may have met an error before one that the phase order meets
    // first (or a cycle, which the phase order reports in full): the phase
    // order decides.
    Resolver again(resolver.take_tree());
    return again.run(Resolver::Order::ByPhase);
}

}  // namespace trovik::wgsl
