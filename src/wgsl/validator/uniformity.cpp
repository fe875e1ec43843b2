// Uniformity analysis: operations that need all invocations of a group to
// execute together (barriers, derivatives, implicit-derivative sampling,
// subgroup operations) must not be reached through control flow that
// depends on a non-uniform value.
//
// Each function is analysed once, callees first. Walking its body builds a
// graph whose nodes stand for "this value / this point of control flow is
// uniform"; an edge A -> B means A is uniform only if B is. Node 0 stands
// for "may be non-uniform". An operation that requires uniformity is
// violated when node 0 is reachable from the node it depends on. What a
// function asks of its callers (uniform call sites, uniform arguments) and
// what it gives back (a non-uniform result, non-uniform contents behind a
// pointer argument) is summarised as tags that its call sites use; each tag
// keeps the span of the operation that caused it, so that an error is
// reported at that operation even when the non-uniform branch is in a
// caller.

#include <algorithm>
#include <ranges>
#include <span>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/validator/behavior.h"
#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {
namespace {

using Node = std::uint32_t;
constexpr Node kNonUniform = 0;

// What calling a function asks and gives, with the operation behind each
// requirement.
struct FunctionTags {
    std::optional<Span> call_site;                     // must be called from uniform control flow
    std::string call_site_what;                        // the operation's description
    bool result_non_uniform = false;
    std::vector<std::optional<Span>> param_required;   // the argument must be uniform
    std::vector<std::optional<Span>> contents_required;  // the memory behind a pointer argument must be uniform
    std::vector<bool> param_return;                    // the result depends on the argument
    std::vector<bool> pointer_non_uniform;             // memory behind the pointer may become non-uniform
    std::vector<std::vector<std::uint32_t>> pointer_depends;  // ... or depends on these arguments
    bool done = false;
};

struct Requirement {
    Node node;
    Span span;           // the operation that needs uniformity
    std::string what;
    std::optional<Span> call;  // the call through which this function inherits it
};

// Where a memory view starts.
struct MemoryRoot {
    enum class Kind : std::uint8_t { None, Slot, ReadOnly, Writable } kind = Kind::None;
    std::uint32_t slot = 0;
    bool full = false;  // the view covers the whole variable
};

class Analysis {
public:
    Analysis(const Context& c, std::vector<FunctionTags>& tags, const std::vector<Behavior>& behaviors)
        : c_(c), tags_(tags), behaviors_(behaviors) {}

    std::optional<ValidationError> run(std::uint32_t function);

private:
    Node add() { return node_count_++; }
    void edge(Node from, Node to) {
        if (from != to) edge_list_.emplace_back(from, to);
    }
    // Turns the edge list into per-node ranges of `targets_`.
    void index_edges() {
        first_.assign(node_count_ + 1, 0);
        for (const auto& [from, to] : edge_list_) ++first_[from + 1];
        for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
        targets_.resize(edge_list_.size());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (const auto& [from, to] : edge_list_) targets_[next[from]++] = to;
    }
    std::span<const Node> successors(Node n) const {
        return std::span<const Node>(targets_.data() + first_[n], first_[n + 1] - first_[n]);
    }
    Node join(Node a, Node b) {
        if (a == b) return a;
        Node n = add();
        edge(n, a);
        edge(n, b);
        return n;
    }
    Behavior behavior(StmtId id) const { return behaviors_[static_cast<std::uint32_t>(id)]; }

    // ---- state of function-scope variables
    using State = std::vector<Node>;  // the current value node per variable slot
    void merge_into(State& into, const State& from) {
        for (std::size_t i = 0; i < into.size() && i < from.size(); ++i) into[i] = join(into[i], from[i]);
    }
    State merged(const std::vector<State>& states, const State& fallback) {
        if (states.empty()) return fallback;
        State out = states.front();
        for (std::size_t i = 1; i < states.size(); ++i) merge_into(out, states[i]);
        // Slots created inside a branch do not survive it.
        out.resize(std::min(out.size(), fallback.size()));
        return out;
    }

    struct Breakable {
        bool loop = false;
        std::vector<State> breaks;
        std::vector<State> continues;
    };

    // ---- severities of the filterable rules
    enum class Severity : std::uint8_t { Error, Warning, Info, Off };
    Severity severity(std::string_view rule) const;
    void push_filters(ListRange<Attribute> attributes);
    void pop_filters(ListRange<Attribute> attributes);

    // ---- analysis
    Node statement(Node cf, StmtId id);
    Node block(Node cf, const CompoundStmt& block);
    Node loop(Node cf, ExprId condition, StmtId body, StmtId continuing, bool update_statement);
    Node value(Node cf, ExprId id);
    Node memory_value(Node cf, ExprId id);
    Node pointer_value(Node cf, ExprId id);
    Node call(Node cf, ExprId id, const CallExpr& call);
    MemoryRoot root(ExprId id, int depth = 0) const;
    Node contents(Node cf, const MemoryRoot& r) const;
    void indices(Node cf, ExprId id, Node into);
    void assign(Node cf, ExprId lhs, Node rhs, bool keeps_old);
    void require(Node node, Span span, std::string what, std::optional<Span> call = std::nullopt) {
        requirements_.push_back({node, span, std::move(what), call});
    }
    std::vector<bool> reachable(Node from) const;

    const Context& c_;
    std::vector<FunctionTags>& tags_;
    const std::vector<Behavior>& behaviors_;
    const FunctionFacts* fn_ = nullptr;

    Node node_count_ = 0;
    std::vector<std::pair<Node, Node>> edge_list_;
    std::vector<std::uint32_t> first_;
    std::vector<Node> targets_;
    std::vector<Requirement> requirements_;
    State vars_;
    std::unordered_map<std::uint32_t, std::uint32_t> var_slots_;  // VarStmt id -> slot
    std::vector<std::int32_t> pointer_param_slot_;                // parameter -> slot, or -1
    std::unordered_map<std::uint32_t, Node> lets_;                // ValueStmt id -> value node
    std::vector<Node> params_, param_contents_;
    Node value_return_ = kNonUniform;
    std::vector<Node> value_return_contents_;
    std::vector<Breakable> breakables_;
    std::vector<std::pair<std::string_view, Severity>> filters_;
};

Analysis::Severity Analysis::severity(std::string_view rule) const {
    auto named = [](std::string_view s) {
        if (s == "off") return Severity::Off;
        if (s == "info") return Severity::Info;
        if (s == "warning") return Severity::Warning;
        return Severity::Error;
    };
    for (auto it = filters_.rbegin(); it != filters_.rend(); ++it)
        if (it->first == rule) return it->second;
    std::optional<Severity> module;
    for (const Directive& d : c_.tree.directives)
        if (d.kind == DirectiveKind::Diagnostic && d.diagnostic.rule_suffix.empty() &&
            c_.tree.text(d.diagnostic.rule) == rule)
            module = named(c_.tree.text(d.diagnostic.severity));
    return module.value_or(Severity::Error);
}

void Analysis::push_filters(ListRange<Attribute> attributes) {
    for (const Attribute& a : c_.tree.list(attributes)) {
        if (a.kind != AttributeKind::Diagnostic || !a.diagnostic.rule_suffix.empty()) continue;
        std::string_view s = c_.tree.text(a.diagnostic.severity);
        Severity sev = s == "off" ? Severity::Off
                       : s == "info" ? Severity::Info
                       : s == "warning" ? Severity::Warning
                                        : Severity::Error;
        filters_.emplace_back(c_.tree.text(a.diagnostic.rule), sev);
    }
}

void Analysis::pop_filters(ListRange<Attribute> attributes) {
    for (const Attribute& a : c_.tree.list(attributes))
        if (a.kind == AttributeKind::Diagnostic && a.diagnostic.rule_suffix.empty()) filters_.pop_back();
}

std::vector<bool> Analysis::reachable(Node from) const {
    std::vector<bool> seen(node_count_, false);
    std::vector<Node> stack{from};
    seen[from] = true;
    while (!stack.empty()) {
        Node n = stack.back();
        stack.pop_back();
        for (Node m : successors(n))
            if (!seen[m]) {
                seen[m] = true;
                stack.push_back(m);
            }
    }
    return seen;
}

MemoryRoot Analysis::root(ExprId id, int depth) const {
    if (!is_set(id) || depth > 256) return {};
    const Expression& e = c_.tree.expr(id);
    if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
        const Resolution& r = c_.resolution(ident->ident);
        if (auto g = c_.global_variable_of(id)) {
            const GlobalVariable& v = c_.module.global_variables[*g];
            bool read_only = v.space == AddressSpace::Uniform || v.space == AddressSpace::Handle ||
                             (v.space == AddressSpace::Storage && v.access == AccessMode::Read);
            return {read_only ? MemoryRoot::Kind::ReadOnly : MemoryRoot::Kind::Writable, 0, true};
        }
        if (r.kind == ResolutionKind::Parameter) {
            TypeHandle t = c_.info(id).type.type;
            const auto* p = t == kNoType ? nullptr : std::get_if<PointerType>(&c_.inner(t));
            if (!p) return {};
            if (r.member < pointer_param_slot_.size() && pointer_param_slot_[r.member] >= 0)
                return {MemoryRoot::Kind::Slot, static_cast<std::uint32_t>(pointer_param_slot_[r.member]), true};
            bool read_only = p->access == AccessMode::Read || p->space == AddressSpace::Uniform;
            return {read_only ? MemoryRoot::Kind::ReadOnly : MemoryRoot::Kind::Writable, 0, true};
        }
        if (r.kind == ResolutionKind::Local) {
            const Statement& decl = c_.tree.stmt(static_cast<StmtId>(r.index));
            if (std::holds_alternative<VarStmt>(decl.node)) {
                auto it = var_slots_.find(r.index);
                if (it == var_slots_.end()) return {};
                return {MemoryRoot::Kind::Slot, it->second, true};
            }
            if (const auto* v = std::get_if<ValueStmt>(&decl.node)) return root(v->decl.initializer, depth + 1);
        }
        return {};
    }
    if (const auto* p = std::get_if<ParenExpr>(&e.node)) return root(p->inner, depth + 1);
    if (const auto* u = std::get_if<UnaryExpr>(&e.node)) {
        if (u->op == UnaryOp::AddressOf || u->op == UnaryOp::Deref) return root(u->operand, depth + 1);
        return {};
    }
    MemoryRoot r;
    if (const auto* i = std::get_if<IndexExpr>(&e.node)) r = root(i->base, depth + 1);
    else if (const auto* m = std::get_if<MemberExpr>(&e.node)) r = root(m->base, depth + 1);
    r.full = false;
    return r;
}

Node Analysis::contents(Node cf, const MemoryRoot& r) const {
    switch (r.kind) {
        case MemoryRoot::Kind::Slot: return r.slot < vars_.size() ? vars_[r.slot] : cf;
        case MemoryRoot::Kind::Writable: return kNonUniform;
        default: return cf;
    }
}

// Adds edges from `into` to the index values along a memory view.
void Analysis::indices(Node cf, ExprId id, Node into) {
    if (!is_set(id)) return;
    const Expression& e = c_.tree.expr(id);
    if (const auto* i = std::get_if<IndexExpr>(&e.node)) {
        edge(into, value(cf, i->index));
        indices(cf, i->base, into);
    } else if (const auto* m = std::get_if<MemberExpr>(&e.node)) {
        indices(cf, m->base, into);
    } else if (const auto* p = std::get_if<ParenExpr>(&e.node)) {
        indices(cf, p->inner, into);
    } else if (const auto* u = std::get_if<UnaryExpr>(&e.node)) {
        if (u->op == UnaryOp::AddressOf || u->op == UnaryOp::Deref) indices(cf, u->operand, into);
        else edge(into, value(cf, id));
    } else if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
        // A pointer held by a `let` carries the indices of its initializer.
        const Resolution& r = c_.resolution(ident->ident);
        if (r.kind == ResolutionKind::Local) {
            auto it = lets_.find(r.index);
            if (it != lets_.end()) edge(into, it->second);
        } else if (r.kind == ResolutionKind::Parameter && r.member < params_.size()) {
            edge(into, params_[r.member]);
        }
    }
}

// A memory view whose value is loaded.
Node Analysis::memory_value(Node cf, ExprId id) {
    Node result = add();
    edge(result, cf);
    edge(result, contents(cf, root(id)));
    indices(cf, id, result);
    return result;
}

// A pointer value: uniform when the view's indices are.
Node Analysis::pointer_value(Node cf, ExprId id) {
    Node result = add();
    edge(result, cf);
    indices(cf, id, result);
    return result;
}

Node Analysis::value(Node cf, ExprId id) {
    if (!is_set(id)) return cf;
    const ExpressionInfo& info = c_.info(id);
    if (info.stage != EvaluationStage::Runtime) return cf;
    const Expression& e = c_.tree.expr(id);
    if (info.type.is_reference() && !std::holds_alternative<CallExpr>(e.node)) return memory_value(cf, id);
    if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
        const Resolution& r = c_.resolution(ident->ident);
        TypeHandle t = info.type.type;
        bool pointer = t != kNoType && std::holds_alternative<PointerType>(c_.inner(t));
        if (pointer) return pointer_value(cf, id);
        if (r.kind == ResolutionKind::Local) {
            auto it = lets_.find(r.index);
            if (it == lets_.end()) return cf;
            return join(cf, it->second);
        }
        if (r.kind == ResolutionKind::Parameter && r.member < params_.size()) return join(cf, params_[r.member]);
        return cf;
    }
    return std::visit(
        [&](const auto& n) -> Node {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CallExpr>) {
                return call(cf, id, n);
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                return value(cf, n.inner);
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                if (n.op == UnaryOp::AddressOf) return pointer_value(cf, n.operand);
                return value(cf, n.operand);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                Node lhs = value(cf, n.lhs);
                if (n.op == BinaryOp::LogicalAnd || n.op == BinaryOp::LogicalOr) return value(lhs, n.rhs);
                return join(lhs, value(cf, n.rhs));
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                return join(value(cf, n.base), value(cf, n.index));
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                return value(cf, n.base);
            } else {
                return cf;
            }
        },
        e.node);
}

Node Analysis::call(Node cf, ExprId id, const CallExpr& e) {
    auto args = c_.tree.list(e.args);
    const Resolution& r = c_.resolution(e.callee);
    Span name = c_.tree.ident(e.callee).name.span;
    std::vector<Node> arg_values;
    std::vector<MemoryRoot> roots;
    arg_values.reserve(args.size());
    for (ExprId a : args) {
        TypeHandle t = c_.info(a).type.type;
        bool pointer = t != kNoType && !c_.info(a).type.is_reference() &&
                       std::holds_alternative<PointerType>(c_.inner(t));
        roots.push_back(pointer ? root(a) : MemoryRoot{});
        arg_values.push_back(value(cf, a));
    }
    Node result = add();
    edge(result, cf);
    if (r.kind == ResolutionKind::BuiltinFunction) {
        using builtins::BuiltinFunction;
        auto f = static_cast<BuiltinFunction>(r.index);
        const builtins::BuiltinInfo& info = builtins::builtin_info(f);
        std::string what = fmt::format("'{}'", info.name);
        switch (info.call_site) {
            case builtins::CallSiteUniformity::Required: require(cf, name, what); break;
            case builtins::CallSiteUniformity::Derivative:
                if (severity("derivative_uniformity") == Severity::Error) require(cf, name, what);
                break;
            case builtins::CallSiteUniformity::Subgroup:
                if (severity("subgroup_uniformity") == Severity::Error) require(cf, name, what);
                break;
            case builtins::CallSiteUniformity::None: break;
        }
        if (f == BuiltinFunction::WorkgroupUniformLoad) {
            if (!arg_values.empty()) require(arg_values[0], name, what);
            return result;
        }
        bool non_uniform = info.result_non_uniform;
        if (f == BuiltinFunction::TextureLoad && !args.empty()) {
            TypeHandle t = c_.info(args[0]).type.type;
            const auto* tex = t == kNoType ? nullptr : std::get_if<TextureType>(&c_.inner(t));
            if (tex && tex->texture_class == TextureClass::Storage && tex->access == AccessMode::ReadWrite)
                non_uniform = true;
        }
        if (f >= BuiltinFunction::AtomicLoad && f <= BuiltinFunction::AtomicCompareExchangeWeak) non_uniform = true;
        if (non_uniform) edge(result, kNonUniform);
        for (std::size_t i = 0; i < args.size(); ++i) {
            edge(result, arg_values[i]);
            // The length of a runtime-sized array does not depend on its contents.
            if (roots[i].kind != MemoryRoot::Kind::None && f != BuiltinFunction::ArrayLength)
                edge(result, contents(cf, roots[i]));
        }
        return result;
    }
    const FunctionFacts* callee = r.kind == ResolutionKind::ModuleDecl ? c_.function_for_decl(r.index) : nullptr;
    if (!callee) {
        // A value constructor: uniform when its arguments are.
        for (Node a : arg_values) edge(result, a);
        return result;
    }
    const FunctionTags& tags = tags_[static_cast<std::size_t>(callee - c_.functions.data())];
    if (tags.call_site) require(cf, *tags.call_site, tags.call_site_what, name);
    if (tags.result_non_uniform) edge(result, kNonUniform);
    for (std::size_t i = 0; i < args.size() && i < tags.param_required.size(); ++i) {
        if (tags.param_required[i]) require(arg_values[i], *tags.param_required[i], tags.call_site_what, name);
        if (tags.param_return[i]) {
            edge(result, arg_values[i]);
            if (roots[i].kind != MemoryRoot::Kind::None) edge(result, contents(cf, roots[i]));
        }
        if (tags.contents_required[i] && roots[i].kind != MemoryRoot::Kind::None)
            require(contents(cf, roots[i]), *tags.contents_required[i], tags.call_site_what, name);
    }
    // Memory behind function-scope pointer arguments after the call.
    for (std::size_t i = 0; i < args.size() && i < tags.pointer_non_uniform.size(); ++i) {
        if (roots[i].kind != MemoryRoot::Kind::Slot || roots[i].slot >= vars_.size()) continue;
        Node after = add();
        edge(after, cf);
        edge(after, vars_[roots[i].slot]);
        if (tags.pointer_non_uniform[i]) edge(after, kNonUniform);
        for (std::uint32_t j : tags.pointer_depends[i]) {
            if (j >= args.size()) continue;
            edge(after, arg_values[j]);
            if (roots[j].kind != MemoryRoot::Kind::None) edge(after, contents(cf, roots[j]));
        }
        vars_[roots[i].slot] = after;
    }
    (void)id;
    return result;
}

void Analysis::assign(Node cf, ExprId lhs, Node rhs, bool keeps_old) {
    MemoryRoot r = root(lhs);
    Node written = add();
    edge(written, cf);
    edge(written, rhs);
    indices(cf, lhs, written);
    if (r.kind != MemoryRoot::Kind::Slot || r.slot >= vars_.size()) return;
    if (keeps_old || !r.full) edge(written, vars_[r.slot]);
    vars_[r.slot] = written;
}

Node Analysis::block(Node cf, const CompoundStmt& b) {
    push_filters(b.attributes);
    std::size_t slots = vars_.size();
    for (StmtId s : c_.tree.list(b.statements)) {
        cf = statement(cf, s);
        if (!(behavior(s) & kNext)) break;  // the rest is unreachable
    }
    if (vars_.size() > slots) vars_.resize(slots);  // the block's variables go out of scope
    pop_filters(b.attributes);
    return cf;
}

Node Analysis::loop(Node cf, ExprId condition, StmtId body, StmtId continuing, bool update_statement) {
    Behavior body_behavior = behavior(body);
    if (is_set(condition)) body_behavior = static_cast<Behavior>(body_behavior | kBreak);
    Node start = add();
    edge(start, cf);
    State before = vars_;
    State phis(vars_.size());
    for (std::size_t i = 0; i < vars_.size(); ++i) {
        phis[i] = add();
        edge(phis[i], vars_[i]);
        vars_[i] = phis[i];
    }
    breakables_.push_back(Breakable{true, {}, {}});
    Node body_cf = start;
    if (is_set(condition)) {
        body_cf = value(start, condition);
        breakables_.back().breaks.push_back(vars_);
    }
    Node end_body = statement(body_cf, body);
    std::vector<State> to_continuing = std::move(breakables_.back().continues);
    breakables_.back().continues.clear();
    if (behavior(body) & kNext) to_continuing.push_back(vars_);
    vars_ = merged(to_continuing, vars_);
    Node end_continuing = end_body;
    if (is_set(continuing)) {
        if (update_statement) {
            breakables_.push_back(Breakable{false, {}, {}});  // an update statement cannot break
            end_continuing = statement(end_body, continuing);
            breakables_.pop_back();
        } else {
            end_continuing = statement(end_body, continuing);
        }
    }
    bool repeats = body_behavior & (kNext | kContinue);
    if (repeats) {
        edge(start, end_continuing);
        for (std::size_t i = 0; i < phis.size() && i < vars_.size(); ++i) edge(phis[i], vars_[i]);
    }
    Breakable done = std::move(breakables_.back());
    breakables_.pop_back();
    vars_ = merged(done.breaks, before);
    if (body_behavior & kReturn) return repeats ? start : end_body;
    return cf;
}

Node Analysis::statement(Node cf, StmtId id) {
    const Statement& stmt = c_.tree.stmt(id);
    return std::visit(
        [&](const auto& n) -> Node {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                return block(cf, n);
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                push_filters(n.attributes);
                Node v = value(cf, n.condition);
                State before = vars_;
                std::vector<State> ends;
                Node then_cf = statement(v, n.body);
                if (behavior(n.body) & kNext) ends.push_back(vars_);
                vars_ = before;
                Node else_cf = v;
                if (is_set(n.else_branch)) else_cf = statement(v, n.else_branch);
                if (!is_set(n.else_branch) || (behavior(n.else_branch) & kNext)) ends.push_back(vars_);
                vars_ = merged(ends, before);
                pop_filters(n.attributes);
                if (behavior(id) == kNext) return cf;
                return join(then_cf, else_cf);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                push_filters(n.attributes);
                push_filters(n.body_attributes);
                Node v = value(cf, n.selector);
                State before = vars_;
                breakables_.push_back(Breakable{false, {}, {}});
                std::vector<State> ends;
                Node end = add();
                for (const SwitchClause& clause : c_.tree.list(n.clauses)) {
                    vars_ = before;
                    edge(end, statement(v, clause.body));
                    if (behavior(clause.body) & kNext) ends.push_back(vars_);
                }
                Breakable done = std::move(breakables_.back());
                breakables_.pop_back();
                for (State& s : done.breaks) ends.push_back(std::move(s));
                // A continue inside the switch belongs to the enclosing loop.
                for (auto b = breakables_.rbegin(); b != breakables_.rend(); ++b)
                    if (b->loop) {
                        for (State& s : done.continues) b->continues.push_back(std::move(s));
                        break;
                    }
                vars_ = merged(ends, before);
                pop_filters(n.body_attributes);
                pop_filters(n.attributes);
                if (behavior(id) == kNext) return cf;
                return end;
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                push_filters(n.attributes);
                Node out = loop(cf, kNoExpr, n.body, n.continuing, false);
                pop_filters(n.attributes);
                return out;
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                return statement(cf, n.body);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                push_filters(n.attributes);
                std::size_t slots = vars_.size();
                if (is_set(n.init)) cf = statement(cf, n.init);
                Node out = loop(cf, n.condition, n.body, n.update, true);
                vars_.resize(slots);
                pop_filters(n.attributes);
                return out;
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                push_filters(n.attributes);
                Node out = loop(cf, n.condition, n.body, kNoStmt, false);
                pop_filters(n.attributes);
                return out;
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                Node v = value(cf, n.condition);
                for (auto b = breakables_.rbegin(); b != breakables_.rend(); ++b)
                    if (b->loop) {
                        b->breaks.push_back(vars_);
                        break;
                    }
                return v;
            } else if constexpr (std::is_same_v<T, BreakStmt>) {
                if (!breakables_.empty()) breakables_.back().breaks.push_back(vars_);
                return cf;
            } else if constexpr (std::is_same_v<T, ContinueStmt>) {
                if (!breakables_.empty()) breakables_.back().continues.push_back(vars_);
                return cf;
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                if (is_set(n.value)) edge(value_return_, value(cf, n.value));
                for (std::size_t i = 0; i < value_return_contents_.size(); ++i)
                    if (pointer_param_slot_[i] >= 0)
                        edge(value_return_contents_[i], vars_[static_cast<std::size_t>(pointer_param_slot_[i])]);
                return cf;
            } else if constexpr (std::is_same_v<T, CallStmt>) {
                value(cf, n.call);
                return cf;
            } else if constexpr (std::is_same_v<T, VarStmt>) {
                Node init = is_set(n.decl.initializer) ? value(cf, n.decl.initializer) : cf;
                var_slots_[static_cast<std::uint32_t>(id)] = static_cast<std::uint32_t>(vars_.size());
                vars_.push_back(init);
                return cf;
            } else if constexpr (std::is_same_v<T, ValueStmt>) {
                if (n.decl.kind == ValueKind::Let && is_set(n.decl.initializer)) {
                    TypeHandle t = c_.info(n.decl.initializer).type.type;
                    bool pointer = t != kNoType && std::holds_alternative<PointerType>(c_.inner(t));
                    lets_[static_cast<std::uint32_t>(id)] =
                        pointer ? pointer_value(cf, n.decl.initializer) : value(cf, n.decl.initializer);
                }
                return cf;
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                Node rhs = value(cf, n.rhs);
                if (n.compound) rhs = join(rhs, memory_value(cf, n.lhs));
                assign(cf, n.lhs, rhs, n.compound);
                return cf;
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                assign(cf, n.target, memory_value(cf, n.target), true);
                return cf;
            } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                value(cf, n.value);
                return cf;
            } else {
                return cf;
            }
        },
        stmt.node);
}

// Built-in values that are the same for every invocation of a workgroup.
bool uniform_builtin(std::string_view name, ShaderStage stage) {
    return name == "workgroup_id" || name == "num_workgroups" || name == "num_subgroups" ||
           (name == "subgroup_size" && stage == ShaderStage::Compute);
}

std::optional<ValidationError> Analysis::run(std::uint32_t f) {
    fn_ = &c_.functions[f];
    FunctionTags& tags = tags_[f];
    auto params = c_.tree.list(fn_->node->params);
    node_count_ = 1;  // kNonUniform
    edge_list_.clear();
    Node cf_start = add();
    value_return_ = add();
    params_.assign(params.size(), 0);
    param_contents_.assign(params.size(), 0);
    value_return_contents_.assign(params.size(), 0);
    pointer_param_slot_.assign(params.size(), -1);
    vars_.clear();
    for (std::size_t i = 0; i < params.size(); ++i) {
        params_[i] = add();
        TypeHandle t = c_.detail.templated_ident_types[static_cast<std::uint32_t>(params[i].type)];
        if (fn_->stage) {
            // Entry-point inputs: uniform only for workgroup-wide built-ins.
            bool uniform = false;
            for (const Attribute& a : c_.tree.list(params[i].attributes))
                if (a.kind == AttributeKind::Builtin && !c_.tree.list(a.args).empty())
                    uniform = uniform_builtin(c_.tree.text(c_.span(c_.tree.list(a.args)[0])), *fn_->stage);
            if (!uniform) edge(params_[i], kNonUniform);
            continue;
        }
        const auto* p = t == kNoType ? nullptr : std::get_if<PointerType>(&c_.inner(t));
        if (p && p->space == AddressSpace::Function) {
            param_contents_[i] = add();
            value_return_contents_[i] = add();
            pointer_param_slot_[i] = static_cast<std::int32_t>(vars_.size());
            vars_.push_back(param_contents_[i]);
        }
    }
    push_filters(fn_->node->attributes);
    const auto* body = std::get_if<CompoundStmt>(&c_.tree.stmt(fn_->node->body).node);
    if (body) block(cf_start, *body);
    pop_filters(fn_->node->attributes);
    if (body && (behavior(fn_->node->body) & kNext))
        for (std::size_t i = 0; i < params.size(); ++i)
            if (pointer_param_slot_[i] >= 0)
                edge(value_return_contents_[i], vars_[static_cast<std::size_t>(pointer_param_slot_[i])]);

    // Requirements in source order; each claims the nodes it reaches first.
    tags.param_required.assign(params.size(), std::nullopt);
    tags.contents_required.assign(params.size(), std::nullopt);
    std::sort(requirements_.begin(), requirements_.end(),
              [](const Requirement& a, const Requirement& b) { return a.span.start < b.span.start; });
    index_edges();
    std::vector<bool> seen(node_count_, false);
    std::vector<Node> stack;
    for (const Requirement& req : requirements_) {
        if (seen[req.node]) continue;
        seen[req.node] = true;
        stack.assign(1, req.node);
        while (!stack.empty()) {
            Node n = stack.back();
            stack.pop_back();
            if (n == kNonUniform) {
                ValidationError error =
                    make_error(req.span, fmt::format("{} must only be called from uniform control flow", req.what));
                if (req.call) error.spans.push_back(Label{*req.call, "the requirement reaches this function through this call"});
                return error;
            }
            if (n == cf_start && !tags.call_site) {
                tags.call_site = req.span;
                tags.call_site_what = req.what;
            }
            for (std::size_t i = 0; i < params.size(); ++i) {
                if (n == params_[i] && !tags.param_required[i]) tags.param_required[i] = req.span;
                if (param_contents_[i] && n == param_contents_[i] && !tags.contents_required[i])
                    tags.contents_required[i] = req.span;
            }
            for (Node m : successors(n))
                if (!seen[m]) {
                    seen[m] = true;
                    stack.push_back(m);
                }
        }
    }
    if (tags.call_site_what.empty() && !requirements_.empty()) tags.call_site_what = requirements_.front().what;

    std::vector<bool> from_return = reachable(value_return_);
    tags.result_non_uniform = from_return[kNonUniform];
    tags.param_return.assign(params.size(), false);
    for (std::size_t i = 0; i < params.size(); ++i)
        tags.param_return[i] = from_return[params_[i]] || (param_contents_[i] && from_return[param_contents_[i]]);
    tags.pointer_non_uniform.assign(params.size(), false);
    tags.pointer_depends.assign(params.size(), {});
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!value_return_contents_[i]) continue;
        std::vector<bool> r = reachable(value_return_contents_[i]);
        tags.pointer_non_uniform[i] = r[kNonUniform];
        for (std::size_t j = 0; j < params.size(); ++j)
            if (r[params_[j]] || (param_contents_[j] && j != i && r[param_contents_[j]]))
                tags.pointer_depends[i].push_back(static_cast<std::uint32_t>(j));
    }
    tags.done = true;
    return std::nullopt;
}

}  // namespace

std::optional<ValidationError> check_uniformity(const Context& c) {
    std::vector<Behavior> behaviors = statement_behaviors(c);
    std::vector<FunctionTags> tags(c.functions.size());
    // Callees before callers: an iterative post-order over the call graph.
    std::vector<std::uint8_t> state(c.functions.size(), 0);
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;
    for (std::uint32_t root = 0; root < c.functions.size(); ++root) {
        if (state[root]) continue;
        stack.emplace_back(root, 0);
        state[root] = 1;
        while (!stack.empty()) {
            auto& [f, next] = stack.back();
            const auto& calls = c.functions[f].calls;
            if (next < calls.size()) {
                const FunctionFacts* callee = c.function_for_decl(calls[next++].callee);
                if (!callee) continue;
                auto g = static_cast<std::uint32_t>(callee - c.functions.data());
                if (!state[g]) {
                    state[g] = 1;
                    stack.emplace_back(g, 0);
                }
                continue;
            }
            std::uint32_t done = f;
            stack.pop_back();
            Analysis analysis(c, tags, behaviors);
            if (auto error = analysis.run(done)) return error;
        }
    }
    return std::nullopt;
}

}  // namespace trovik::wgsl::validation
