// Function rules: parameter and result types, pointer parameters (their
// address spaces) and the alias
// analysis of calls: a call may not pass two pointers to the same memory, or
// a pointer to a module-scope variable the callee also accesses, when one
// of the accesses writes.

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"
#include "wgsl/validator/type_properties.h"
#include "wgsl/validator/walk.h"

namespace trovik::wgsl::validation {
namespace {

// The variable or pointer parameter a memory view starts from.
struct Root {
    // None means the view's memory cannot be traced back to a variable. Such views are never
    // recorded and never compared for aliasing.
    enum class Kind : std::uint8_t { None, Global, Param, Local } kind = Kind::None;
    // Two roots are equal only when both kind and index match. So a[0] and a[1] of the same
    // variable count as the same memory.
    std::uint32_t index = 0;  // global variable, parameter position or declaring StmtId
    friend bool operator==(const Root&, const Root&) = default;
};

// What a function (with its callees) reads and writes.
struct AccessSets {
    // Indices into the module's global variables, kept free of duplicates by add().
    std::vector<std::uint32_t> globals_read, globals_written;
    // Parameter positions of this function, which call() later matches against argument positions
    // at each call site.
    std::vector<std::uint32_t> params_read, params_written;
    bool empty() const {
        return globals_read.empty() && globals_written.empty() && params_read.empty() && params_written.empty();
    }
    void clear() {
        globals_read.clear();
        globals_written.clear();
        params_read.clear();
        params_written.clear();
    }
};

// A linear search keeps each set a small vector without duplicates.
void add(std::vector<std::uint32_t>& set, std::uint32_t v) {
    if (std::find(set.begin(), set.end(), v) == set.end()) set.push_back(v);
}
bool has(const std::vector<std::uint32_t>& set, std::uint32_t v) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Runs as two families, one per part: the signature of every function is
// checked before the calls of any.
class FunctionChecker final : public CheckFamily {
public:
    // Signatures checks parameter and result types. Calls gathers access sets and checks aliasing
    // at call sites.
    enum class Part : std::uint8_t { Signatures, Calls };
    FunctionChecker(const Context& c, Part part)
        : c_(c), part_(part), props_(c.module.types) {
        // Only the call checks gather what each function reads and writes,
        // and keep it only for the functions that are called.
        if (part_ == Part::Calls) {
            stored_.reserve(c.functions.size());
            // Called functions start at kCalled and the others at kPending. analyze() replaces the
            // mark with kEmpty or with an index into sets_.
            for (const FunctionFacts& f : c.functions) stored_.push_back(f.called ? kCalled : kPending);
        }
    }

    std::optional<ValidationError> declaration(std::uint32_t d) override {
        // Negative for declarations that are not functions, which these checks skip.
        std::int32_t f = c_.function_of_decl[d];
        if (f < 0) return std::nullopt;
        if (part_ == Part::Signatures) signature(c_.functions[static_cast<std::size_t>(f)]);
        else analyze(static_cast<std::uint32_t>(f));
        // error_ is kept once set, so every later declaration returns the same first error.
        return error_;
    }

private:
    void fail(Span span, std::string message) {
        // Only the first failure is kept; later ones are dropped.
        if (!error_) error_ = make_error(span, std::move(message));
    }

    // Parameters are constructible values, pointers, textures or samplers;
    // results are constructible.
    void signature(const FunctionFacts& f) {
        const FunctionDecl fn = c_.function_decl(f);
        auto params = c_.tree.list(fn.params);
        for (const Param p : params) {
            TypeHandle t = c_.detail.ident_type(p.type);
            // A parameter whose type did not resolve gives no error here.
            if (t == kNoType) continue;
            Span span = c_.tree.ident(p.type).span();
            const auto* ptr = std::get_if<PointerType>(&c_.inner(t));
            if (!ptr) {
                // A non-pointer parameter must be constructible or a handle type.
                if (!props_.is_constructible(t) && !props_.is_handle(t))
                    return fail(span, fmt::format("type '{}' cannot be a parameter type", c_.type_name(t)));
                continue;
            }
            // Any other address space is accepted for a pointer parameter.
            if (ptr->space == AddressSpace::Handle || ptr->space == AddressSpace::Immediate ||
                ptr->space == AddressSpace::TaskPayload)
                return fail(span, "a pointer parameter cannot point into this address space");
        }
        if (is_set(fn.return_type)) {
            TypeHandle t = c_.detail.ident_type(fn.return_type);
            if (t != kNoType && !props_.is_constructible(t))
                return fail(c_.tree.ident(fn.return_type).span(),
                            fmt::format("type '{}' cannot be a return type", c_.type_name(t)));
        }
    }

    Root root(ExprId id, int depth = 0) const {
        // An unset expression, or a chain deeper than 64 steps, gives a None root instead of
        // recursing further.
        if (!is_set(id) || depth > 64) return {};
        const Expression& e = c_.tree.expr(id);
        if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
            const Resolution& r = c_.resolution(ident->ident);
            // Module-scope variables are matched before parameters and locals.
            if (auto g = c_.global_variable_of(id)) return {Root::Kind::Global, *g};
            if (r.kind == ResolutionKind::Parameter) {
                TypeHandle t = c_.info(id).type.type;
                // Only pointer-typed parameters become roots; a parameter of any other type gives
                // None.
                if (t != kNoType && std::holds_alternative<PointerType>(c_.inner(t))) return {Root::Kind::Param, r.member};
                return {};
            }
            if (r.kind == ResolutionKind::Local) {
                const Statement& decl = c_.tree.stmt(static_cast<StmtId>(r.index));
                // A let is followed to its initializer, so `let p = &v;` gives the root of v.
                if (const auto* v = std::get_if<ValueStmt>(&decl.node)) return root(v->decl.initializer, depth + 1);
                // A var is its own root, identified by the StmtId of its declaration.
                if (std::holds_alternative<VarStmt>(decl.node)) return {Root::Kind::Local, r.index};
            }
            return {};
        }
        if (const auto* p = std::get_if<ParenExpr>(&e.node)) return root(p->inner, depth + 1);
        if (const auto* u = std::get_if<UnaryExpr>(&e.node)) {
            // Both & and * keep the same memory, so they pass through. Any other unary operator
            // yields a value with no root.
            if (u->op == UnaryOp::AddressOf || u->op == UnaryOp::Deref) return root(u->operand, depth + 1);
            return {};
        }
        // Indexing and member access narrow the view but keep its root.
        if (const auto* i = std::get_if<IndexExpr>(&e.node)) return root(i->base, depth + 1);
        if (const auto* m = std::get_if<MemberExpr>(&e.node)) return root(m->base, depth + 1);
        // A buffer view points into the memory of its buffer argument.
        if (const auto* call = std::get_if<CallExpr>(&e.node)) {
            const Resolution& r = c_.resolution(call->callee);
            auto args = c_.tree.list(call->args);
            using builtins::BuiltinFunction;
            // Example: a BufferView call whose first argument is &buf gives the root of buf.
            if (r.kind == ResolutionKind::BuiltinFunction && !args.empty() &&
                (r.index == static_cast<std::uint32_t>(BuiltinFunction::BufferView) ||
                 r.index == static_cast<std::uint32_t>(BuiltinFunction::BufferArrayView)))
                return root(args[0], depth + 1);
        }
        return {};
    }

    void note(AccessSets& s, Root r, bool write) {
        // Local and None roots are not recorded; only globals and parameters matter to callers.
        if (r.kind == Root::Kind::Global) add(write ? s.globals_written : s.globals_read, r.index);
        if (r.kind == Root::Kind::Param) add(write ? s.params_written : s.params_read, r.index);
    }

    // Reads in an expression: every memory view used as a value. Views
    // whose address is taken or passed on are not reads by themselves.
    void reads(AccessSets& s, ExprId id) {
        if (!is_set(id)) return;
        const Expression& e = c_.tree.expr(id);
        // Taking an address does not read the memory. The index expressions in its access chain
        // still run and may read.
        if (const auto* u = std::get_if<UnaryExpr>(&e.node); u && u->op == UnaryOp::AddressOf) {
            indices(s, u->operand);
            return;
        }
        if (const auto* call = std::get_if<CallExpr>(&e.node)) {
            for (ExprId a : c_.tree.list(call->args)) {
                TypeHandle t = c_.info(a).type.type;
                // A pointer passed to a call is not itself a read; call() adds what the callee
                // does through it. Only the indices along its chain are read here.
                if (t != kNoType && !c_.info(a).type.is_reference() && std::holds_alternative<PointerType>(c_.inner(t)))
                    indices(s, a);
                else
                    reads(s, a);
            }
            return;
        }
        if (std::holds_alternative<IdentExpr>(e.node) || std::holds_alternative<IndexExpr>(e.node) ||
            std::holds_alternative<MemberExpr>(e.node) ||
            (std::holds_alternative<UnaryExpr>(e.node) && std::get<UnaryExpr>(e.node).op == UnaryOp::Deref)) {
            // A reference used as a value loads from its root. Example: `x = g[i];` reads g plus
            // whatever i reads.
            if (c_.info(id).type.is_reference()) {
                note(s, root(id), false);
                indices(s, id);
                return;
            }
        }
        // Value expressions recurse into their operands. Literals and any other nodes add nothing.
        std::visit(
            [&](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, ParenExpr>) reads(s, n.inner);
                else if constexpr (std::is_same_v<T, UnaryExpr>) reads(s, n.operand);
                else if constexpr (std::is_same_v<T, BinaryExpr>) {
                    reads(s, n.lhs);
                    reads(s, n.rhs);
                } else if constexpr (std::is_same_v<T, IndexExpr>) {
                    reads(s, n.base);
                    reads(s, n.index);
                } else if constexpr (std::is_same_v<T, MemberExpr>) reads(s, n.base);
            },
            e.node);
    }

    // The index expressions along a memory view's access chain.
    void indices(AccessSets& s, ExprId id) {
        if (!is_set(id)) return;
        const Expression& e = c_.tree.expr(id);
        // In `a[i].m` only i is read; the base and the member name add nothing.
        if (const auto* i = std::get_if<IndexExpr>(&e.node)) {
            reads(s, i->index);
            indices(s, i->base);
        } else if (const auto* m = std::get_if<MemberExpr>(&e.node)) {
            indices(s, m->base);
        } else if (const auto* p = std::get_if<ParenExpr>(&e.node)) {
            indices(s, p->inner);
        } else if (const auto* u = std::get_if<UnaryExpr>(&e.node)) {
            // Any other unary operator ends the chain with a value, which is read as a whole.
            if (u->op == UnaryOp::Deref || u->op == UnaryOp::AddressOf) indices(s, u->operand);
            else reads(s, id);
        }
    }

    void analyze(std::uint32_t f) {
        // Already analysed (kEmpty or an index), so each function is analysed at most once.
        if (stored_[f] != kPending && stored_[f] != kCalled) return;
        const bool called = stored_[f] == kCalled;
        // Marked before the recursion below. A call path back to this function would find kEmpty
        // and return at once.
        stored_[f] = kEmpty;  // the call graph is acyclic
        // Errors are found only at calls, and the sets are read only by
        // callers: a function that calls none and that nothing calls has
        // nothing to check.
        if (!called && c_.calls(f).empty()) return;
        const FunctionFacts& facts = c_.functions[f];
        for (const CallSite& call : c_.calls(f))
            if (const FunctionFacts* callee = c_.function_for_decl(call.callee)) analyze(c_.index_of(*callee));
        // The callees are done: the scratch sets are free for this function.
        AccessSets& s = scratch_;
        s.clear();
        walk_statements(
            c_.tree, c_.function_decl(facts).body,
            [&](StmtId id) {
                const Statement& stmt = c_.tree.stmt(id);
                // A plain assignment writes the target's root; a compound one such as `+=` also
                // reads it.
                if (const auto* a = std::get_if<AssignStmt>(&stmt.node)) {
                    note(s, root(a->lhs), true);
                    if (a->compound) note(s, root(a->lhs), false);
                    indices(s, a->lhs);
                    reads(s, a->rhs);
                } else if (const auto* inc = std::get_if<IncDecStmt>(&stmt.node)) {
                    // ++ and -- both read and write their target.
                    note(s, root(inc->target), true);
                    note(s, root(inc->target), false);
                    indices(s, inc->target);
                } else {
                    // For any other statement, each of its own expressions is scanned for reads.
                    for_each_own_expression(c_.tree, id, [&](ExprId e) { reads(s, e); });
                }
            },
            [&](ExprId e) {
                const Expression expr = c_.tree.expr(e);
                const auto* call = std::get_if<CallExpr>(&expr.node);
                // Every call expression in the body goes to call(), which merges the callee's
                // accesses and checks aliasing.
                if (call) this->call(s, e, *call);
            });
        // Uncalled functions and empty sets keep kEmpty, so callers see no accesses from them.
        if (called && !s.empty()) {
            // The index stays below every mark, which is how call() tells a stored set from a
            // mark.
            stored_[f] = static_cast<std::uint32_t>(sets_.size());
            sets_.push_back(s);
        }
    }

    void call(AccessSets& s, ExprId id, const CallExpr& call) {
        const Resolution& r = c_.resolution(call.callee);
        auto args = c_.tree.list(call.args);
        if (r.kind == ResolutionKind::BuiltinFunction) {
            using builtins::BuiltinFunction;
            auto fn = static_cast<BuiltinFunction>(r.index);
            if (args.empty()) return;
            // Relies on the atomic builtins lying consecutively in BuiltinFunction, from
            // AtomicLoad to AtomicCompareExchangeWeak.
            bool atomic = fn >= BuiltinFunction::AtomicLoad && fn <= BuiltinFunction::AtomicCompareExchangeWeak;
            if (atomic || fn == BuiltinFunction::WorkgroupUniformLoad) {
                Root root0 = root(args[0]);
                // atomicStore only writes, and atomicLoad and workgroupUniformLoad only read. The
                // other atomics both read and write: atomicAdd(&g, 1) reads and writes g.
                if (fn != BuiltinFunction::AtomicStore) note(s, root0, false);
                if (fn != BuiltinFunction::AtomicLoad && fn != BuiltinFunction::WorkgroupUniformLoad) note(s, root0, true);
            }
            // Any other builtin records nothing for its arguments.
            return;
        }
        // Calls that do not resolve to a module-scope declaration access no memory tracked here.
        if (r.kind != ResolutionKind::ModuleDecl) return;
        const FunctionFacts* callee = c_.function_for_decl(r.index);
        if (!callee) return;
        const std::uint32_t stored = stored_[c_.index_of(*callee)];
        static const AccessSets kNothing;
        // kEmpty, like every mark, is at least sets_.size(), so it falls back to the empty set.
        const AccessSets& cs = stored < sets_.size() ? sets_[stored] : kNothing;
        // The callee's global accesses become the caller's own.
        for (std::uint32_t g : cs.globals_read) add(s.globals_read, g);
        for (std::uint32_t g : cs.globals_written) add(s.globals_written, g);
        std::vector<Root> roots(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) {
            TypeHandle t = c_.info(args[i]).type.type;
            // Only pointer values are considered. Values and references cannot alias a callee's
            // pointer parameter.
            if (t == kNoType || c_.info(args[i]).type.is_reference() ||
                !std::holds_alternative<PointerType>(c_.inner(t)))
                continue;
            roots[i] = root(args[i]);
            auto index = static_cast<std::uint32_t>(i);
            bool written = has(cs.params_written, index), read = has(cs.params_read, index);
            // A callee write through parameter i counts as a write to the caller's root of
            // argument i. This lets the effect climb the call chain.
            if (written) note(s, roots[i], true);
            if (read) note(s, roots[i], false);
            // Untraceable arguments are compared with nothing.
            if (roots[i].kind == Root::Kind::None) continue;
            // Each argument is compared only with earlier ones, so each pair is checked once.
            // Example: `f(&a, &a)`, where f writes parameter 0, fails at the second argument.
            for (std::size_t j = 0; j < i; ++j) {
                if (!(roots[j] == roots[i])) continue;
                if (written || has(cs.params_written, static_cast<std::uint32_t>(j)))
                    return fail(c_.span(args[i]), "two pointer arguments refer to the same memory and one is written");
            }
            // A pointer to global g conflicts when the callee also touches g directly and at least
            // one of the two accesses writes.
            if (roots[i].kind == Root::Kind::Global) {
                std::uint32_t g = roots[i].index;
                if ((written && (has(cs.globals_read, g) || has(cs.globals_written, g))) ||
                    (read && has(cs.globals_written, g)))
                    return fail(c_.span(args[i]),
                                fmt::format("the pointer argument aliases module-scope variable '{}', which the "
                                            "called function also accesses",
                                            c_.module.global_variables[g].name.value_or("")));
            }
        }
        (void)id;
    }

    const Context& c_;
    Part part_;
    TypeProperties props_;
    // Per function: an index into sets_, or one of the marks below.
    static constexpr std::uint32_t kPending = ~0u;     // not analysed, not called
    static constexpr std::uint32_t kCalled = ~0u - 1;  // not analysed, called
    static constexpr std::uint32_t kEmpty = ~0u - 2;   // analysed, nothing kept
    // One entry per function, indexed like c.functions; filled only for the Calls part.
    std::vector<std::uint32_t> stored_;
    std::vector<AccessSets> sets_;
    // Working sets for the function under analysis, reused by every analyze().
    AccessSets scratch_;
    std::optional<ValidationError> error_;
};

}  // namespace

std::unique_ptr<CheckFamily> signature_checks(const Context& context) {
    return std::make_unique<FunctionChecker>(context, FunctionChecker::Part::Signatures);
}

std::unique_ptr<CheckFamily> call_checks(const Context& context) {
    return std::make_unique<FunctionChecker>(context, FunctionChecker::Part::Calls);
}

}  // namespace trovik::wgsl::validation
