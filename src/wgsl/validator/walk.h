#pragma once
// Traversal of function bodies: every statement and every expression below
// a statement, in source order. Depth follows the tree, whose nesting the
// parser bounds.

#include <type_traits>
#include <variant>

#include "wgsl/syntax_tree.h"

namespace trovik::wgsl::validation {

// Calls `f(id)` for `id` and every expression below it (pre-order).
// Template arguments of identifiers are not visited: they name types and
// constant sizes, never variables or calls.
template <class F>
void for_each_expression(const SyntaxTree& tree, ExprId id, F&& f) {
    if (!is_set(id)) return;
    f(id);
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CallExpr>) {
                for (ExprId a : tree.list(n.args)) for_each_expression(tree, a, f);
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                for_each_expression(tree, n.inner, f);
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                for_each_expression(tree, n.operand, f);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                for_each_expression(tree, n.lhs, f);
                for_each_expression(tree, n.rhs, f);
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                for_each_expression(tree, n.base, f);
                for_each_expression(tree, n.index, f);
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                for_each_expression(tree, n.base, f);
            }
        },
        tree.expr(id).node);
}

// Calls `f(id)` for each expression written directly in statement `id`
// (not in its nested statements), in source order.
template <class F>
void for_each_own_expression(const SyntaxTree& tree, StmtId id, F&& f) {
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, ReturnStmt>) {
                if (is_set(n.value)) f(n.value);
            } else if constexpr (std::is_same_v<T, IfStmt> || std::is_same_v<T, BreakIfStmt> ||
                                 std::is_same_v<T, WhileStmt> || std::is_same_v<T, ConstAssertStmt>) {
                f(n.condition);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                if (is_set(n.condition)) f(n.condition);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                f(n.selector);
                for (const SwitchClause& c : tree.list(n.clauses))
                    for (const CaseSelector& s : tree.list(c.selectors))
                        if (is_set(s.expr)) f(s.expr);
            } else if constexpr (std::is_same_v<T, CallStmt>) {
                f(n.call);
            } else if constexpr (std::is_same_v<T, VarStmt> || std::is_same_v<T, ValueStmt>) {
                if (is_set(n.decl.initializer)) f(n.decl.initializer);
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                f(n.lhs);
                f(n.rhs);
            } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                f(n.value);
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                f(n.target);
            }
        },
        tree.stmt(id).node);
}

// Calls `f(child)` for each statement nested directly in `id`, in source
// order (a `for` header's init before its body, the update after it).
template <class F>
void for_each_child_statement(const SyntaxTree& tree, StmtId id, F&& f) {
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                for (StmtId s : tree.list(n.statements)) f(s);
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                f(n.body);
                if (is_set(n.else_branch)) f(n.else_branch);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                for (const SwitchClause& c : tree.list(n.clauses)) f(c.body);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                f(n.body);
                if (is_set(n.continuing)) f(n.continuing);
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                f(n.body);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                if (is_set(n.init)) f(n.init);
                f(n.body);
                if (is_set(n.update)) f(n.update);
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                f(n.body);
            }
        },
        tree.stmt(id).node);
}

// Calls `on_stmt(id)` for `id` and every statement below it and
// `on_expr(expr)` for every expression of those statements, in source order.
template <class S, class E>
void walk_statements(const SyntaxTree& tree, StmtId id, S&& on_stmt, E&& on_expr) {
    if (!is_set(id)) return;
    on_stmt(id);
    for_each_own_expression(tree, id, [&](ExprId e) { for_each_expression(tree, e, on_expr); });
    for_each_child_statement(tree, id, [&](StmtId s) { walk_statements(tree, s, on_stmt, on_expr); });
}

}  // namespace trovik::wgsl::validation
