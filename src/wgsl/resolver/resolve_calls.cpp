// Call expressions: user functions, built-in functions and the dispatch to
// value constructors.

#include <fmt/format.h>

#include "wgsl/builtins/builtin_call.h"
#include "wgsl/builtins/builtin_function.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {
namespace {

// `vec3(...)`, `mat2x2(...)`, `array(...)` without template arguments infer
// their component type from the arguments.
bool is_inferable_constructor(std::string_view name) {
    // Accepts `array`, `vec2` to `vec4`, and exactly six-character `matCxR` names with C and R
    // from 2 to 4: `mat3x4` passes, while `mat5x2` and `mat3x45` do not.
    if (name == "array" || name == "vec2" || name == "vec3" || name == "vec4") return true;
    return name.size() == 6 && name.substr(0, 3) == "mat" && name[3] >= '2' && name[3] <= '4' && name[4] == 'x' &&
           name[5] >= '2' && name[5] <= '4';
}

// A pointer to a fixed-size buffer passed for a pointer parameter to a
// smaller constant-size buffer, or to a runtime-sized one, of the same
// address space and access mode: the callee sees a prefix of the memory.
bool is_buffer_pointer_conversion(const TypeArena& arena, TypeHandle from, TypeHandle to) {
    // Both types must be pointers with the same address space and access mode; anything else
    // returns false and falls back to ordinary conversion.
    const auto* f = std::get_if<PointerType>(&arena.inner(from));
    const auto* t = std::get_if<PointerType>(&arena.inner(to));
    if (!f || !t || f->space != t->space || f->access != t->access) return false;
    const auto* fb = std::get_if<BufferType>(&arena.inner(f->base));
    const auto* tb = std::get_if<BufferType>(&arena.inner(t->base));
    // A runtime-sized source is never converted.
    if (!fb || !tb || std::holds_alternative<ArraySizeRuntime>(fb->size)) return false;
    if (std::holds_alternative<ArraySizeRuntime>(tb->size)) return true;
    const auto* fc = std::get_if<ArraySizeConstant>(&fb->size);
    const auto* tc = std::get_if<ArraySizeConstant>(&tb->size);
    // The target must be strictly smaller, so a count of 16 passed for 8 converts, while equal
    // counts or 8 passed for 16 return false.
    return fc && tc && tc->count < fc->count;
}

}  // namespace

bool Resolver::resolve_call(ExprId id, const CallExpr& e) {
    const TemplatedIdent& callee = tree_.ident(e.callee);
    std::string_view name = tree_.text(callee.name);
    // Locals are searched first, so a local shadows a module-scope name. The resolution is
    // recorded even though the call then fails.
    if (const LocalName* local = find_local(name)) {
        set_resolution(e.callee, local->resolution);
        return fail(callee.name.span, fmt::format("'{}' is not a function", name));
    }
    if (auto global = find_global(name)) {
        set_resolution(e.callee, Resolution{ResolutionKind::ModuleDecl, *global, 0});
        const GlobalDecl decl = tree_.decls[*global];
        if (std::holds_alternative<FunctionDecl>(decl.node)) {
            if (callee.has_template_list())
                return fail(callee.span(), fmt::format("function '{}' takes no template arguments", name));
            return resolve_user_call(id, e, *global);
        }
        // A struct or alias name used as a callee makes a constructor call of that type.
        if (std::holds_alternative<StructDecl>(decl.node) || std::holds_alternative<AliasDecl>(decl.node)) {
            auto type = resolve_type(e.callee);
            if (!type) return false;
            return resolve_constructor(id, e, *type);
        }
        return fail(callee.name.span, fmt::format("'{}' is not a function", name));
    }
    // Built-in functions are searched after module-scope names, so a module declaration with the
    // same name takes precedence.
    if (auto builtin = builtins::find_builtin_function(name)) {
        set_resolution(e.callee, Resolution{ResolutionKind::BuiltinFunction, static_cast<std::uint32_t>(*builtin), 0});
        return resolve_builtin_call(id, e, static_cast<std::uint32_t>(*builtin));
    }
    // Only an untemplated spelling infers its type; `vec3<f32>(...)` goes through predeclared_type
    // below. kNoType is recorded because the type is known only once the arguments are resolved.
    if (!callee.has_template_list() && is_inferable_constructor(name)) {
        set_resolution(e.callee, Resolution{ResolutionKind::PredeclaredType, kNoType, 0});
        return resolve_inferred_constructor(id, e, name);
    }
    bool found = false;
    auto type = predeclared_type(e.callee, name, found);
    // predeclared_type sets `found` when the name is a predeclared type. A found name with no type
    // returns false without a new message here.
    if (!found) return fail(callee.name.span, fmt::format("unresolved function '{}'", name));
    if (!type) return false;
    set_resolution(e.callee, Resolution{ResolutionKind::PredeclaredType, *type, 0});
    return resolve_constructor(id, e, *type);
}

bool Resolver::resolve_user_call(ExprId id, const CallExpr& e, std::uint32_t decl) {
    Span span = tree_.expr(id).span;
    const TemplatedIdent& callee = tree_.ident(e.callee);
    std::string_view name = tree_.text(callee.name);
    if (!current_function_)
        return fail(span, fmt::format("function '{}' cannot be called in a module-scope expression", name));
    if (detail_->declarations[decl].list == ModuleListKind::EntryPoint)
        return fail(callee.name.span, fmt::format("entry point '{}' cannot be called", name));
    // The callee's signature is resolved on demand before its parameters are read, since that
    // declaration may not have been reached yet.
    if (!ensure_signature(decl)) return false;
    const Function& fn = function_of(decl);
    std::span<const FunctionArgument> params = module_.arguments_of(fn);
    auto args = tree_.list(e.args);
    // With one parameter and two arguments the message reads "takes 1 argument, but 2 were given".
    if (args.size() != params.size())
        return fail(span, fmt::format("function '{}' takes {} argument{}, but {} {} given", name, params.size(),
                                      params.size() == 1 ? "" : "s", args.size(), args.size() == 1 ? "was" : "were"));
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto op = operand(args[i]);
        if (!op) return false;
        // A buffer pointer narrowing is accepted as it is and skips convert_operand.
        if (is_buffer_pointer_conversion(arena_, op->type, params[i].type)) continue;
        if (!convert_operand(args[i], *op, params[i].type)) return false;
    }
    // Each call adds one edge from the current declaration to the callee, together with the span
    // of the callee's name.
    calls_.push_back(CallEdge{current_decl_, decl, callee.name.span});
    // A user call always has runtime stage; a function without a return type gives kNoType.
    set_value(id, fn.result ? fn.result->type : kNoType, EvaluationStage::Runtime);
    return true;
}

bool Resolver::resolve_builtin_call(ExprId id, const CallExpr& e, std::uint32_t function) {
    auto f = static_cast<builtins::BuiltinFunction>(function);
    const TemplatedIdent& callee = tree_.ident(e.callee);
    std::vector<TypeHandle> template_types;
    for (ExprId targ : tree_.list(callee.template_args)) {
        auto t = type_argument(targ);
        if (!t) return false;
        template_types.push_back(*t);
    }
    auto args = tree_.list(e.args);
    std::vector<builtins::CallArgument> call_args;
    call_args.reserve(args.size());
    // The stage starts at Const and rises to the latest stage among the arguments; with no
    // arguments it stays Const.
    EvaluationStage stage = EvaluationStage::Const;
    for (ExprId a : args) {
        auto op = operand(a);
        if (!op) return false;
        call_args.push_back(builtins::CallArgument{op->type, op->value});
        stage = std::max(stage, op->stage);
    }
    builtins::CallOptions options;
    options.subgroups_enabled = subgroups_enabled_;
    auto resolved = builtins::resolve_builtin_call(arena_, f, template_types, call_args, options);
    if (!resolved) {
        Span span = tree_.expr(id).span;
        // An error tied to an argument index is reported at that argument; an index past the list
        // falls back to the whole call's span.
        if (resolved.error().argument && *resolved.error().argument < args.size())
            span = tree_.expr(args[*resolved.error().argument]).span;
        return fail(span, resolved.error().message);
    }
    // When the call can be folded, each argument's value is dereferenced and the constant result
    // replaces the call.
    if (resolved->const_evaluable) {
        std::vector<ConstantValue> values;
        values.reserve(call_args.size());
        for (const builtins::CallArgument& a : call_args) values.push_back(*a.value);
        auto v = builtins::evaluate_builtin_call(arena_, *resolved, values);
        if (!v) return fail(tree_.expr(id).span, v.error());
        set_constant(id, std::move(*v));
        return true;
    }
    // Built-ins that are never const-evaluable, and calls with no arguments, are runtime.
    if (!builtins::builtin_info(f).const_evaluable || args.empty()) stage = EvaluationStage::Runtime;
    // A call that is not folded cannot stay Const. Any stage above Const that came from the
    // arguments is kept.
    if (stage == EvaluationStage::Const) stage = EvaluationStage::Runtime;
    // A built-in without a result type gives kNoType.
    set_value(id, resolved->result.value_or(kNoType), stage);
    return true;
}

}  // namespace trovik::wgsl
