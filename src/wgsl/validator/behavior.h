#pragma once
// Behaviors of statements: the set of ways control can leave a statement
// (to the next statement, by return, break or continue), per statement, as
// the uniformity analysis reads them.

#include <cstdint>
#include <vector>

#include "wgsl/validator/context.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {

using Behavior = std::uint8_t;
inline constexpr Behavior kNext = 1, kReturn = 2, kBreak = 4, kContinue = 8;

// The behavior of the calls in statement `id`'s own expressions: {} when
// one of them calls a user function whose behavior (`function_behavior` of
// its index into Context::functions) lacks Next, else {Next}.
template <typename FunctionBehavior>
Behavior own_calls_behavior(const Context& c, StmtId id, FunctionBehavior&& function_behavior) {
    Behavior b = kNext;
    for_each_own_expression(c.tree, id, [&](ExprId root) {
        for_each_expression(c.tree, root, [&](ExprId e) {
            const Expression expr = c.tree.expr(e);
            const auto* call = std::get_if<CallExpr>(&expr.node);
            if (!call) return;
            const Resolution& r = c.resolution(call->callee);
            if (r.kind != ResolutionKind::ModuleDecl) return;
            const std::int32_t f = c.function_of_decl[r.index];
            if (f >= 0 && !(function_behavior(static_cast<std::uint32_t>(f)) & kNext)) b = 0;
        });
    });
    return b;
}

// The behavior of the statements of function bodies, filled in a function
// at a time. `for` and `while` loops are treated as the loops they stand
// for.
class StatementBehaviors {
public:
    explicit StatementBehaviors(const Context& context);
    // Fills in every statement of function `f` (an index into
    // Context::functions) and of the functions it calls; nothing to do when
    // that is done already.
    void add_function(std::uint32_t f) { function_behavior(f); }
    // A statement's behavior; kNext for statements not filled in.
    Behavior operator[](StmtId id) const { return result_[static_cast<std::uint32_t>(id)]; }

private:
    Behavior function_behavior(std::uint32_t f);
    Behavior calls(StmtId id);
    Behavior statement(StmtId id);

    const Context& c_;
    std::vector<Behavior> result_;    // per StmtId
    std::vector<Behavior> function_;  // per function: {Next}, {} or 0xff (not yet done)
};

}  // namespace trovik::wgsl::validation
