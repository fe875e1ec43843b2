// Statement rules: where break, continue, break-if, return and discard may
// stand; the behavior analysis of function bodies (a function with a result
// may not fall off its end, and every loop has a way out); switch clauses
// (one default, distinct case values); results of @must_use calls may not be
// discarded; what a phony assignment may discard.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/validator/behavior.h"
#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"
#include "wgsl/validator/type_properties.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {
namespace {

// Kinds of enclosing construct kept on stack_; break and continue check their target against them.
enum class Construct : std::uint8_t { Loop, Switch, Continuing };

class StatementChecker final : public CheckFamily {
public:
    // 0xff marks a function whose call behavior is not yet known.
    explicit StatementChecker(const Context& c)
        : c_(c), props_(c.module.types), function_behavior_(c.functions.size(), 0xff) {}

    std::optional<ValidationError> declaration(std::uint32_t d) override {
        std::int32_t f = c_.function_of_decl[d];
        if (f >= 0) check_function(static_cast<std::uint32_t>(f));
        return error_;
    }

private:
    void fail(Span span, std::string message) {
        if (!error_) error_ = make_error(span, std::move(message));
    }

    // The behavior of calling function `f`: {Next} or {} (a function that
    // never returns). The call graph is acyclic.
    Behavior call_behavior(std::uint32_t f) {
        // Cached result, so each function's body is analysed at most once for its call behavior.
        if (function_behavior_[f] != 0xff) return function_behavior_[f];
        // Provisional {Next}: any request for this function during the analysis below gets this
        // value.
        function_behavior_[f] = kNext;  // guards against a cycle the resolver missed
        std::vector<Construct> saved;
        // The callee is analysed with an empty construct stack, so the caller's loops and switches
        // do not affect its break and continue checks. The caller's stack is restored afterwards.
        saved.swap(stack_);
        Behavior b = behavior(c_.function_decl(c_.functions[f]).body);
        stack_.swap(saved);
        // A return ends the call normally, so Return becomes Next. Example: a body of {Return}
        // gives {Next}.
        b = (b & kReturn) ? static_cast<Behavior>((b & ~kReturn) | kNext) : b;
        // Break and continue bits are dropped, so the cached result is {Next} or {}, meaning the
        // function never returns.
        function_behavior_[f] = b & kNext;
        return function_behavior_[f];
    }

    void check_function(std::uint32_t f) {
        const FunctionFacts& facts = c_.functions[f];
        const FunctionDecl fn = c_.function_decl(facts);
        // Each function starts with no enclosing construct.
        stack_.clear();
        Behavior b = behavior(fn.body);
        // Errors inside the body take precedence over the end-of-function checks.
        if (error_) return;
        Span body = c_.span(fn.body);
        // Points at the last byte of the body, normally its closing brace. When the body ends at
        // 0, it is an empty span at 0.
        Span closing{body.end > 0 ? body.end - 1 : 0, body.end};
        if (is_set(fn.return_type)) {
            // With a result, Return must be the only behavior. Example: a body of just `if c {
            // return 1; }` gives {Return, Next} and fails.
            if (b != kReturn)
                fail(closing, fmt::format("function '{}' must return a value on every path",
                                          c_.tree.text(fn.name)));
        } else if (b & ~(kNext | kReturn)) {
            fail(closing, "control leaves the function through a break or continue");
        }
        // Only functions reached from some stage other than fragment are scanned for discard.
        // Functions reached from no stage are skipped.
        if (facts.stages & ~builtins::stage_bit(ShaderStage::Fragment)) check_discard(facts);
    }

    void check_discard(const FunctionFacts& facts) {
        walk_statements(
            c_.tree, c_.function_decl(facts).body,
            [&](StmtId s) {
                if (std::holds_alternative<DiscardStmt>(c_.tree.stmt(s).node))
                    fail(c_.span(s), "'discard' is only allowed in the fragment stage");
            },
            [](ExprId) {});
    }

    // Searches the whole stack, so a return inside a loop or switch within a continuing block is
    // still caught.
    bool inside(Construct k) const { return std::find(stack_.begin(), stack_.end(), k) != stack_.end(); }

    // The innermost construct that `break` (or, with `skip_switch`,
    // `continue`) refers to.
    std::optional<Construct> innermost(bool skip_switch) const {
        // Searches from innermost outwards. With skip_switch, switches are passed over, so
        // continue reaches the enclosing loop or continuing block.
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (!(skip_switch && *it == Construct::Switch)) return *it;
        return std::nullopt;
    }

    static Behavior sequence(Behavior acc, Behavior next) {
        // If the earlier statements can fall through, their Next is replaced by the next
        // statement's behavior; otherwise later statements change nothing. Example: {Return, Next}
        // followed by {Break} gives {Return, Break}.
        return (acc & kNext) ? static_cast<Behavior>((acc & ~kNext) | next) : acc;
    }

    Behavior block(ListRange<StmtId> statements) {
        // An empty block falls through: {Next}.
        Behavior acc = kNext;
        for (StmtId s : c_.tree.list(statements)) {
            Behavior b = behavior(s);
            // Unreachable statements are still checked; they do not change the
            // behavior of the block.
            acc = sequence(acc, b);
        }
        return acc;
    }

    // A loop that can neither break nor return never ends: its behavior is
    // empty, which is an error at the loop (`loop {}`, `for (;;) {}`, or a
    // loop whose only `break` leaves a switch inside it).
    Behavior loop_behavior(StmtId loop, Behavior body, Behavior continuing) {
        // A body that only returns makes the whole loop only return, whatever the continuing block
        // does.
        if (body == kReturn) return kReturn;
        Behavior all = body | continuing;
        // A break leaves the loop, so the loop can fall through, and break and continue are
        // consumed. Example: {Break, Return} gives {Next, Return}.
        if (all & kBreak) return static_cast<Behavior>((all | kNext) & ~(kBreak | kContinue));
        // Without a break, continue and Next only start another iteration, so only Return, or
        // nothing, can leave the loop.
        Behavior b = static_cast<Behavior>(all & ~(kContinue | kNext));
        if (b == 0) {
            Span span = c_.span(loop);
            // The error is recorded, and the empty behavior propagates to the enclosing
            // statements.
            fail(keyword(span), "this loop never exits: it has no 'break' that leaves it and no 'return'");
        }
        return b;
    }

    // The first word of a statement (its keyword), where loop errors point.
    Span keyword(Span span) const {
        std::string_view text = c_.tree.text(span);
        std::uint32_t n = 0;
        while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')) ++n;
        // If the span does not start with a word character, the whole span is used.
        return Span{span.start, span.start + (n ? n : static_cast<std::uint32_t>(text.size()))};
    }

    Behavior behavior(StmtId id) {
        // Once an error exists, nothing more is checked, and every statement counts as falling
        // through.
        if (error_ || !is_set(id)) return kNext;
        const Statement& stmt = c_.tree.stmt(id);
        return std::visit(
            [&](const auto& n) -> Behavior {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, CompoundStmt>) {
                    return block(n.statements);
                } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                    // The calls in the returned expression are checked, but the statement's
                    // behavior is Return whatever they give.
                    check_calls(id);
                    if (inside(Construct::Continuing)) fail(stmt.span, "'return' is not allowed in a continuing block");
                    return kReturn;
                } else if constexpr (std::is_same_v<T, IfStmt>) {
                    check_calls(id);
                    Behavior b = behavior(n.body);
                    // Without an else, the condition may be false, so Next joins the then-branch's
                    // behavior.
                    return b | (is_set(n.else_branch) ? behavior(n.else_branch) : kNext);
                } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                    check_calls(id);
                    check_switch(n);
                    stack_.push_back(Construct::Switch);
                    Behavior all = 0;
                    // Any clause may run, so their behaviors are joined.
                    for (const SwitchClause& clause : c_.tree.list(n.clauses)) all |= behavior(clause.body);
                    stack_.pop_back();
                    // A break inside a switch leaves only the switch, so it becomes Next.
                    if (all & kBreak) all = static_cast<Behavior>((all | kNext) & ~kBreak);
                    return all;
                } else if constexpr (std::is_same_v<T, LoopStmt>) {
                    stack_.push_back(Construct::Loop);
                    Behavior body = behavior(n.body);
                    Behavior continuing = kNext;
                    if (is_set(n.continuing)) {
                        // Only a loop that has a continuing block is checked for continues that
                        // skip declarations.
                        check_continue_bypass(n);
                        // The continuing block is a ContinuingStmt, which pushes Continuing on top
                        // of this Loop.
                        continuing = behavior(n.continuing);
                    }
                    stack_.pop_back();
                    return loop_behavior(id, body, continuing);
                } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                    stack_.push_back(Construct::Continuing);
                    Behavior b = behavior(n.body);
                    stack_.pop_back();
                    return b;
                } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                    check_calls(id);
                    // Only the innermost construct is checked. break if must sit directly in a
                    // continuing block, not in a switch or loop inside one.
                    if (stack_.empty() || stack_.back() != Construct::Continuing)
                        fail(stmt.span, "'break if' must be the last statement of a continuing block");
                    // It may leave the loop or go on to the next iteration.
                    return kBreak | kNext;
                } else if constexpr (std::is_same_v<T, ForStmt>) {
                    // The initializer runs once before the loop, outside the Loop construct.
                    Behavior init = is_set(n.init) ? behavior(n.init) : kNext;
                    check_calls(id);
                    stack_.push_back(Construct::Loop);
                    // `for` desugars to a loop whose body starts with
                    // `if !condition { break; }` and whose continuing block is
                    // the update.
                    Behavior body = behavior(n.body);
                    // The condition test adds Break before the body: sequence({Break, Next}, body)
                    // is {Break} joined with the body's behavior.
                    if (is_set(n.condition)) body = sequence(kBreak | kNext, body);
                    stack_.pop_back();
                    // The update is analysed as if it were a continuing block, so break, continue
                    // and return are rejected in it.
                    stack_.push_back(Construct::Continuing);
                    Behavior update = is_set(n.update) ? behavior(n.update) : kNext;
                    stack_.pop_back();
                    // If the initializer cannot fall through, the loop's behavior is not added.
                    return sequence(init, loop_behavior(id, body, update));
                } else if constexpr (std::is_same_v<T, WhileStmt>) {
                    check_calls(id);
                    stack_.push_back(Construct::Loop);
                    // The same desugaring as for `for`, without an initializer or an update.
                    Behavior body = sequence(kBreak | kNext, behavior(n.body));
                    stack_.pop_back();
                    return loop_behavior(id, body, kNext);
                } else if constexpr (std::is_same_v<T, BreakStmt>) {
                    auto target = innermost(false);
                    // break targets the innermost construct, switches included.
                    if (!target) fail(stmt.span, "'break' outside of a loop or switch");
                    else if (*target == Construct::Continuing)
                        fail(stmt.span, "'break' cannot leave a continuing block; use 'break if'");
                    return kBreak;
                } else if constexpr (std::is_same_v<T, ContinueStmt>) {
                    auto target = innermost(true);
                    if (!target) fail(stmt.span, "'continue' outside of a loop");
                    else if (*target == Construct::Continuing)
                        fail(stmt.span, "'continue' cannot be used in a continuing block");
                    // continue never falls through to the next statement; loop_behavior later
                    // removes it.
                    return kContinue;
                } else if constexpr (std::is_same_v<T, CallStmt>) {
                    check_discarded_result(n);
                    // The statement's behavior is that of its calls: {} when one of them never
                    // returns.
                    return check_calls(id);
                } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                    check_phony_value(n.value);
                    return check_calls(id);
                } else {
                    return check_calls(id);
                }
            },
            stmt.node);
    }

    // The behavior of the calls in a statement's own expressions: {} when
    // one of them never returns, else {Next}.
    Behavior check_calls(StmtId id) {
        // own_calls_behavior gets call_behavior, which analyses each called function the first
        // time it is used.
        return own_calls_behavior(c_, id, [&](std::uint32_t f) { return call_behavior(f); });
    }

    void check_discarded_result(const CallStmt& s) {
        const Expression call_expr = c_.tree.expr(s.call);
        const auto* call = std::get_if<CallExpr>(&call_expr.node);
        // A call statement whose expression is not a call has nothing to check here.
        if (!call) return;
        const Resolution& r = c_.resolution(call->callee);
        Span name = c_.tree.ident(call->callee).name.span;
        if (r.kind == ResolutionKind::BuiltinFunction) {
            auto f = static_cast<builtins::BuiltinFunction>(r.index);
            if (builtins::builtin_info(f).must_use)
                fail(name, fmt::format("the result of '{}' must be used", builtins::builtin_name(f)));
        } else if (r.kind == ResolutionKind::ModuleDecl) {
            const GlobalDecl decl = c_.tree.decls[r.index];
            const auto* fn = std::get_if<FunctionDecl>(&decl.node);
            // A module-scope declaration that is not a function, such as a struct, is used here as
            // a constructor.
            if (!fn) {
                fail(name, "a value constructor cannot be a statement");
                return;
            }
            // Every @must_use attribute triggers fail(), but only the first error is kept.
            for (const Attribute& a : c_.tree.list(fn->attributes))
                if (a.kind == AttributeKind::MustUse)
                    fail(name, fmt::format("the result of '{}' must be used", c_.tree.text(fn->name)));
        } else if (r.kind == ResolutionKind::PredeclaredType) {
            // A predeclared type used as a callee is also a constructor.
            fail(name, "a value constructor cannot be a statement");
        }
    }

    // `_ = e` discards a value that could be stored: a constructible value,
    // a pointer, a texture or a sampler. A runtime-sized array or a struct
    // holding an atomic can only be reached through a pointer.
    void check_phony_value(ExprId value) {
        TypeHandle t = c_.info(value).type.type;
        // Unresolved types are skipped. Pointers are accepted even though they are not
        // constructible.
        if (t == kNoType || props_.is_constructible(t) || props_.is_handle(t) ||
            std::holds_alternative<PointerType>(c_.inner(t)))
            return;
        fail(c_.span(value), fmt::format("a value of type '{}' cannot be assigned to '_'; take its address with '&'",
                                         c_.type_name(t)));
    }

    void check_switch(const SwitchStmt& s) {
        std::unordered_set<std::int64_t> values;
        std::optional<Span> default_span;
        for (const SwitchClause& clause : c_.tree.list(s.clauses)) {
            auto note_default = [&](Span span) {
                // The second default, and any later one, is reported at its own span.
                if (default_span) fail(span, "a switch must have exactly one default clause");
                default_span = span;
            };
            // A `default` clause and a `default` selector each count toward the single default
            // allowed.
            if (clause.is_default_clause) note_default(clause.span);
            for (const CaseSelector& sel : c_.tree.list(clause.selectors)) {
                if (!is_set(sel.expr)) {
                    note_default(sel.span);
                    continue;
                }
                const std::optional<ConstantValue> v = c_.detail.constant_of(sel.expr);
                // Selectors without a known integer constant value are not compared.
                if (!v || !std::holds_alternative<std::int64_t>(v->scalar)) continue;
                std::int64_t value = std::get<std::int64_t>(v->scalar);
                // insert fails on a value already seen. Example: `case 1, 1:` reports the second
                // 1.
                if (!values.insert(value).second) fail(sel.span, fmt::format("duplicate case value {}", value));
            }
        }
        // A switch with no default at all fails at its selector expression.
        if (!default_span) fail(c_.span(s.selector), "a switch must have exactly one default clause");
    }

    // A `continue` of this loop may not skip a declaration that the
    // continuing block uses.
    void check_continue_bypass(const LoopStmt& loop) {
        const Statement body_stmt = c_.tree.stmt(loop.body);
        const auto* body = std::get_if<CompoundStmt>(&body_stmt.node);
        // A loop body that is not a block statement is not checked.
        if (!body) return;
        std::vector<std::uint32_t> used;  // StmtIds of body-level declarations the continuing block names
        walk_statements(
            c_.tree, loop.continuing, [](StmtId) {},
            [&](ExprId e) {
                const Expression expr = c_.tree.expr(e);
                const auto* ident = std::get_if<IdentExpr>(&expr.node);
                if (!ident) return;
                const Resolution& r = c_.resolution(ident->ident);
                // Every local named in the continuing block is collected. Only those declared
                // directly in the body match below.
                if (r.kind == ResolutionKind::Local) used.push_back(r.index);
            });
        if (used.empty()) return;
        auto statements = c_.tree.list(body->statements);
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // Skips statement i unless it is a body-level declaration that the continuing block
            // uses.
            if (std::find(used.begin(), used.end(), static_cast<std::uint32_t>(statements[i])) == used.end())
                continue;
            // Any continue before that declaration, outside nested loops, would jump to the
            // continuing block past it. Example: `loop { if c { continue; } let x = 1; continuing
            // { _ = x; } }` fails at the continue.
            for (std::size_t j = 0; j < i; ++j)
                if (auto cont = continue_of_loop(statements[j]))
                    fail(*cont, "'continue' skips a declaration that the continuing block uses");
        }
    }

    // The span of a `continue` in `id` that targets the enclosing loop.
    std::optional<Span> continue_of_loop(StmtId id) const {
        const Statement& stmt = c_.tree.stmt(id);
        if (std::holds_alternative<ContinueStmt>(stmt.node)) return stmt.span;
        // A continue inside a nested loop targets that loop, so the search stops there. Switches
        // and ifs are searched through.
        if (std::holds_alternative<LoopStmt>(stmt.node) || std::holds_alternative<ForStmt>(stmt.node) ||
            std::holds_alternative<WhileStmt>(stmt.node))
            return std::nullopt;
        std::optional<Span> found;
        for_each_child_statement(c_.tree, id, [&](StmtId child) {
            // Keeps the first continue found in statement order.
            if (!found) found = continue_of_loop(child);
        });
        return found;
    }

    const Context& c_;
    TypeProperties props_;
    // The constructs enclosing the statement under analysis, outermost first.
    std::vector<Construct> stack_;
    // One entry per function, indexed like c.functions: 0xff while unknown, else {Next} or {}.
    std::vector<Behavior> function_behavior_;
    std::optional<ValidationError> error_;
};

}  // namespace

std::unique_ptr<CheckFamily> statement_checks(const Context& context) {
    return std::make_unique<StatementChecker>(context);
}

}  // namespace trovik::wgsl::validation
