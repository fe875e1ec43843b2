/*
 * Computes, for each statement of the function bodies it is asked about, the set of ways control
 * can leave it, as a bitmask of kNext, kReturn, kBreak and kContinue. `statement` recurses over
 * the tree and combines child results with `sequence` and `loop`. `calls` drops kNext when an
 * expression calls a function that can never get back to its caller. Function results are memoized
 * in `function_`, and each visited statement's result is stored in `result_` for `operator[]`.
 */
#include "wgsl/validator/behavior.h"

#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {
namespace {

// `next` runs only if `acc` can fall through, and its set replaces acc's kNext. Example: acc
// {Next, Break} = 5 and next {Return} = 2 give (5 & ~1) | 2 = 6, which is {Break, Return}.
Behavior sequence(Behavior acc, Behavior next) {
    return (acc & kNext) ? static_cast<Behavior>((acc & ~kNext) | next) : acc;
}

// A loop is left only by a break in the body or in continuing, which turns into Next; continue
// just goes round again, so it is dropped. Example: body 5 {Next, Break} and continuing 1 give all
// = 5, so the result is (5 | 1) & ~12 = 1. With no break, Next is removed as well.
Behavior loop(Behavior body, Behavior continuing) {
    if (body == kReturn) return kReturn;
    Behavior all = body | continuing;
    if (all & kBreak) return static_cast<Behavior>((all | kNext) & ~(kBreak | kContinue));
    return static_cast<Behavior>(all & ~(kContinue | kNext));
}

}  // namespace

StatementBehaviors::StatementBehaviors(const Context& c)
    : c_(c), result_(c.tree.statements.size(), kNext), function_(c.functions.size(), 0xff) {}

// {Next}, or {} for a function that never returns.
Behavior StatementBehaviors::function_behavior(std::uint32_t f) {
    if (function_[f] != 0xff) return function_[f];
    // Seeding {Next} before walking the body makes a request for `f` during its own walk return at
    // once instead of recursing.
    function_[f] = kNext;
    Behavior b = statement(c_.function_decl(c_.functions[f]).body);
    // Callers only need to know whether control comes back, so Return and Next both map to {Next},
    // and anything else maps to {}.
    function_[f] = (b & (kNext | kReturn)) ? kNext : 0;
    return function_[f];
}

Behavior StatementBehaviors::calls(StmtId id) {
    return own_calls_behavior(c_, id, [&](std::uint32_t f) { return function_behavior(f); });
}

Behavior StatementBehaviors::statement(StmtId id) {
    if (!is_set(id)) return kNext;
    Behavior b = std::visit(
        [&](const auto& n) -> Behavior {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                Behavior acc = kNext;
                // Every statement is visited, even after `acc` loses Next, so each one gets an
                // entry in `result_`.
                for (StmtId s : c_.tree.list(n.statements)) acc = sequence(acc, statement(s));
                return acc;
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                calls(id);
                return kReturn;
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                Behavior cond = calls(id);
                // A missing else behaves as {Next}, because the condition can be false.
                Behavior b = statement(n.body) | (is_set(n.else_branch) ? statement(n.else_branch) : kNext);
                return sequence(cond, b);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                Behavior sel = calls(id);
                Behavior all = 0;
                for (const SwitchClause& clause : c_.tree.list(n.clauses)) all |= statement(clause.body);
                // A break only leaves the switch, so for the enclosing code it counts as Next.
                if (all & kBreak) all = static_cast<Behavior>((all | kNext) & ~kBreak);
                return sequence(sel, all);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                Behavior body = statement(n.body);
                Behavior cont = is_set(n.continuing) ? statement(n.continuing) : kNext;
                return loop(body, cont);
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                return statement(n.body);
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                calls(id);
                return kBreak | kNext;
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                Behavior init = statement(n.init);
                calls(id);
                Behavior body = statement(n.body);
                // When a condition is present it acts as a break-if ahead of the body, so the loop
                // can end before the body runs.
                if (is_set(n.condition)) body = sequence(kBreak | kNext, body);
                Behavior update = statement(n.update);
                return sequence(init, loop(body, update));
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                calls(id);
                return loop(sequence(kBreak | kNext, statement(n.body)), kNext);
            } else if constexpr (std::is_same_v<T, BreakStmt>) {
                return kBreak;
            } else if constexpr (std::is_same_v<T, ContinueStmt>) {
                return kContinue;
            } else {
                return calls(id);
            }
        },
        c_.tree.stmt(id).node);
    result_[static_cast<std::uint32_t>(id)] = b;
    return b;
}

}  // namespace trovik::wgsl::validation
