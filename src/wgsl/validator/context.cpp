/*
 * Gathers facts about each function once, so that every validation family can read them. The
 * constructor walks the function declarations in order. It appends each function's user calls,
 * built-in calls and first global uses to flat arrays, and records where each function's entries
 * begin. It then marks the functions that are called and, for each entry point, walks the call
 * graph breadth first to fill `reached_` and set each function's `stages`. Accessors slice the
 * flat arrays by index through `range`.
 */
#include "wgsl/validator/context.h"

#include <algorithm>

#include "wgsl/types.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {

// The label carries no text, so the message alone describes the error.
ValidationError make_error(Span span, std::string message) {
    return ValidationError{std::move(message), {Label{span, ""}}};
}

// Entries of `function_of_decl` stay -1 for declarations that are not functions.
Context::Context(const Module& m) : module(m), detail(*m.detail), tree(m.detail->tree) {
    function_of_decl.assign(tree.decls.size(), -1);
    std::size_t count = 0;
    for (const GlobalDecl d : tree.decls) count += std::holds_alternative<FunctionDecl>(d.node);
    functions.reserve(count);
    // Each begin array holds one offset per function plus a final sentinel, hence count + 1.
    call_begin_.reserve(count + 1);
    builtin_begin_.reserve(count + 1);
    global_begin_.reserve(count + 1);
    // Per global variable: the last function that named it, plus one.
    std::vector<std::uint32_t> named_by(module.global_variables.size(), 0);
    for (std::uint32_t d = 0; d < tree.decls.size(); ++d) {
        const GlobalDecl decl = tree.decls[d];
        const auto* fn = std::get_if<FunctionDecl>(&decl.node);
        if (!fn) continue;
        const auto f = static_cast<std::uint32_t>(functions.size());
        FunctionFacts facts;
        facts.decl = d;
        const ModuleListEntry& entry = detail.declarations[d];
        if (entry.list == ModuleListKind::EntryPoint) {
            facts.entry_point = entry.index;
            facts.stage = module.entry_points[entry.index].stage;
        }
        // The offsets are pushed before the body is walked, so function f's items are exactly
        // [begin[f], begin[f + 1]).
        call_begin_.push_back(static_cast<std::uint32_t>(calls_.size()));
        builtin_begin_.push_back(static_cast<std::uint32_t>(builtin_calls_.size()));
        global_begin_.push_back(static_cast<std::uint32_t>(globals_.size()));
        walk_statements(
            tree, fn->body, [](StmtId) {},
            [&](ExprId e) {
                const Expression& expr = tree.expr(e);
                if (const auto* call = std::get_if<CallExpr>(&expr.node)) {
                    const Resolution& r = resolution(call->callee);
                    // Only callees that resolve to a module-scope function count as user calls;
                    // other module declarations are not recorded.
                    if (r.kind == ResolutionKind::ModuleDecl &&
                        std::holds_alternative<FunctionDecl>(tree.decls[r.index].node)) {
                        calls_.push_back(CallSite{r.index, e});
                    } else if (r.kind == ResolutionKind::BuiltinFunction) {
                        builtin_calls_.push_back(
                            BuiltinCallSite{static_cast<builtins::BuiltinFunction>(r.index), e});
                    }
                } else if (auto g = global_variable_of(e)) {
                    // Storing f + 1 lets 0 mean "not yet named". Example: if function 2 names g
                    // twice, the first use sets named_by[g] = 3 and is recorded, and the second
                    // use sees 3 and is skipped.
                    if (named_by[*g] != f + 1) {
                        named_by[*g] = f + 1;
                        globals_.push_back(GlobalUse{*g, expr.span});
                    }
                }
            });
        function_of_decl[d] = static_cast<std::int32_t>(f);
        functions.push_back(facts);
    }
    // These are the closing sentinels, so `range` also works for the last function.
    call_begin_.push_back(static_cast<std::uint32_t>(calls_.size()));
    builtin_begin_.push_back(static_cast<std::uint32_t>(builtin_calls_.size()));
    global_begin_.push_back(static_cast<std::uint32_t>(globals_.size()));
    for (const CallSite& call : calls_)
        if (const std::int32_t callee = function_of_decl[call.callee]; callee >= 0)
            functions[static_cast<std::size_t>(callee)].called = true;
    calls_.shrink_to_fit();
    builtin_calls_.shrink_to_fit();
    globals_.shrink_to_fit();

    // Reachability from each entry point, in Module::entry_points order; the
    // call graph is acyclic (the resolver rejects recursion), but a visited
    // set keeps this linear.
    std::vector<std::uint32_t> entry_function(module.entry_points.size(), 0xffffffffu);
    for (std::uint32_t f = 0; f < functions.size(); ++f)
        if (functions[f].entry_point) entry_function[*functions[f].entry_point] = f;
    // mark[f] == ep means f was already queued for this entry point, so the marks never need
    // clearing between entry points.
    std::vector<std::uint32_t> mark(functions.size(), 0xffffffffu);
    reached_begin_.reserve(module.entry_points.size() + 1);
    for (std::uint32_t ep = 0; ep < module.entry_points.size(); ++ep) {
        const std::size_t first = reached_.size();
        reached_begin_.push_back(static_cast<std::uint32_t>(first));
        const std::uint32_t root = entry_function[ep];
        // The begin offset is already pushed, so an entry point without a function gets an empty
        // `reached` range.
        if (root == 0xffffffffu) continue;
        const builtins::StageMask bit = builtins::stage_bit(*functions[root].stage);
        reached_.push_back(root);
        mark[root] = ep;
        // `reached_` grows while it is scanned and serves as the queue of a breadth-first walk
        // starting at the root.
        for (std::size_t i = first; i < reached_.size(); ++i) {
            const std::uint32_t caller = reached_[i];
            functions[caller].stages |= bit;
            for (const CallSite& c : calls(caller)) {
                std::int32_t callee = function_of_decl[c.callee];
                if (callee < 0 || mark[static_cast<std::size_t>(callee)] == ep) continue;
                mark[static_cast<std::size_t>(callee)] = ep;
                reached_.push_back(static_cast<std::uint32_t>(callee));
            }
        }
    }
    reached_begin_.push_back(static_cast<std::uint32_t>(reached_.size()));
}

std::string Context::type_name(TypeHandle t) const {
    // A missing type, such as a function with no result, is printed as "void".
    if (t == kNoType) return "void";
    return type_text(module.types, t);
}

Span Context::callee_span(ExprId call) const {
    const Expression e = tree.expr(call);
    // `call` must be a CallExpr; std::get throws otherwise.
    return tree.ident(std::get<CallExpr>(e.node).callee).name.span;
}

std::optional<std::uint32_t> Context::global_variable_of(ExprId id) const {
    const Expression e = tree.expr(id);
    const auto* ident = std::get_if<IdentExpr>(&e.node);
    if (!ident) return std::nullopt;
    // Only identifiers that resolve to module-scope declarations listed as global variables yield
    // an index.
    const Resolution& r = resolution(ident->ident);
    if (r.kind != ResolutionKind::ModuleDecl) return std::nullopt;
    const ModuleListEntry& entry = detail.declarations[r.index];
    if (entry.list != ModuleListKind::GlobalVariable) return std::nullopt;
    return entry.index;
}

bool Context::enabled(std::string_view extension) const {
    // Scans every enable directive and each name it lists, because the same extension can appear
    // in several directives.
    for (const Directive& d : tree.directives) {
        if (d.kind != DirectiveKind::Enable) continue;
        for (const Ident& name : tree.list(d.names))
            if (tree.text(name) == extension) return true;
    }
    return false;
}

}  // namespace trovik::wgsl::validation
