#include "wgsl/validator/context.h"

#include <algorithm>

#include "wgsl/types.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {

ValidationError make_error(Span span, std::string message) {
    return ValidationError{std::move(message), {Label{span, ""}}};
}

Context::Context(const Module& m) : module(m), detail(*m.detail), tree(m.detail->tree) {
    function_of_decl.assign(tree.decls.size(), -1);
    for (std::uint32_t d = 0; d < tree.decls.size(); ++d) {
        const auto* fn = std::get_if<FunctionDecl>(&tree.decls[d].node);
        if (!fn) continue;
        FunctionFacts facts;
        facts.decl = d;
        facts.node = fn;
        const ModuleListEntry& entry = detail.declarations[d];
        if (entry.list == ModuleListKind::EntryPoint) {
            facts.entry_point = entry.index;
            facts.stage = module.entry_points[entry.index].stage;
        }
        walk_statements(
            tree, fn->body, [](StmtId) {},
            [&](ExprId e) {
                const Expression& expr = tree.expr(e);
                if (const auto* call = std::get_if<CallExpr>(&expr.node)) {
                    const Resolution& r = resolution(call->callee);
                    Span name = tree.ident(call->callee).name.span;
                    if (r.kind == ResolutionKind::ModuleDecl &&
                        std::holds_alternative<FunctionDecl>(tree.decls[r.index].node)) {
                        facts.calls.push_back(CallSite{r.index, e, name});
                    } else if (r.kind == ResolutionKind::BuiltinFunction) {
                        facts.builtin_calls.push_back(
                            BuiltinCallSite{static_cast<builtins::BuiltinFunction>(r.index), e, name});
                    }
                } else if (auto g = global_variable_of(e)) {
                    bool seen = std::any_of(facts.globals.begin(), facts.globals.end(),
                                            [&](const GlobalUse& u) { return u.global == *g; });
                    if (!seen) facts.globals.push_back(GlobalUse{*g, expr.span});
                }
            });
        function_of_decl[d] = static_cast<std::int32_t>(functions.size());
        functions.push_back(std::move(facts));
    }
    // Reachability from each entry point; the call graph is acyclic (the
    // resolver rejects recursion), but a visited set keeps this linear.
    reached.resize(module.entry_points.size());
    std::vector<std::uint32_t> mark(functions.size(), 0xffffffffu);
    for (std::uint32_t f = 0; f < functions.size(); ++f) {
        if (!functions[f].entry_point) continue;
        std::uint32_t ep = *functions[f].entry_point;
        std::vector<std::uint32_t>& list = reached[ep];
        list.push_back(f);
        mark[f] = ep;
        for (std::size_t i = 0; i < list.size(); ++i) {
            FunctionFacts& caller = functions[list[i]];
            caller.stages |= builtins::stage_bit(*functions[f].stage);
            for (const CallSite& c : caller.calls) {
                std::int32_t callee = function_of_decl[c.callee];
                if (callee < 0 || mark[static_cast<std::size_t>(callee)] == ep) continue;
                mark[static_cast<std::size_t>(callee)] = ep;
                list.push_back(static_cast<std::uint32_t>(callee));
            }
        }
    }
}

std::string Context::type_name(TypeHandle t) const {
    if (t == kNoType) return "void";
    return type_text(module.types, t);
}

std::optional<std::uint32_t> Context::global_variable_of(ExprId id) const {
    const auto* ident = std::get_if<IdentExpr>(&tree.expr(id).node);
    if (!ident) return std::nullopt;
    const Resolution& r = resolution(ident->ident);
    if (r.kind != ResolutionKind::ModuleDecl) return std::nullopt;
    const ModuleListEntry& entry = detail.declarations[r.index];
    if (entry.list != ModuleListKind::GlobalVariable) return std::nullopt;
    return entry.index;
}

bool Context::enabled(std::string_view extension) const {
    for (const Directive& d : tree.directives) {
        if (d.kind != DirectiveKind::Enable) continue;
        for (const Ident& name : tree.list(d.names))
            if (tree.text(name) == extension) return true;
    }
    return false;
}

}  // namespace trovik::wgsl::validation
