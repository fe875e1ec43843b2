// Uniformity analysis: operations that need all invocations of a group to
// execute together (barriers, derivatives, implicit-derivative sampling,
// subgroup and quad operations) must not be reached through control flow
// that depends on a non-uniform value, and some of their arguments (the
// pointer of workgroupUniformLoad, the delta or mask of the subgroup
// shuffles) must be uniform values.
//
// Each function is analysed once per scope, callees first. Walking its body
// in evaluation order builds a UniformityGraph; the value each function-scope
// variable holds is tracked as the node of the last write that reaches the
// current point. What a function asks of its callers (uniform call sites,
// uniform arguments, uniform contents behind pointer arguments) and what it
// gives back (a non-uniform result, what it leaves behind its pointer
// parameters) is summarised as tags that its call sites use; each
// requirement keeps the place and message of the operation behind it, so
// that an error is reported there even when the non-uniform value is in a
// caller.
//
// Two scopes are analysed: the workgroup (or, outside compute shaders, the
// draw), where barriers and derivatives need uniform control flow, and the
// subgroup, where subgroup and quad operations do. A few values are uniform
// only within a subgroup: subgroup_id and the results of the subgroup-wide
// operations.

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/validator/behavior.h"
#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"
#include "wgsl/validator/uniformity_graph.h"

namespace trovik::wgsl::validation {
namespace {

using Node = UniformityNode;
constexpr Node kNonUniform = UniformityGraph::kMayBeNonUniform;
constexpr Node kNoNode = UniformityGraph::kNone;

enum class Scope : std::uint8_t { Workgroup, Subgroup };

// The operation behind a requirement: where it is and what it asks. The
// message is built only when the requirement is reported.
struct Trigger {
    Span span;
    builtins::BuiltinFunction function = builtins::BuiltinFunction::Abs;
    bool argument = false;  // the uniform argument of `function`, else its call site
};

std::string message(const Trigger& t) {
    const builtins::BuiltinInfo& info = builtins::builtin_info(t.function);
    if (t.argument)
        return fmt::format("the '{}' argument of '{}' must be a uniform value", info.uniform_argument_name, info.name);
    return fmt::format("'{}' must only be called from uniform control flow", info.name);
}

using TriggerId = std::uint32_t;  // index into Summaries::triggers
constexpr TriggerId kNoTrigger = ~TriggerId{0};
constexpr std::uint32_t kNone = ~std::uint32_t{0};

// What a call leaves in the memory behind a function-scope pointer argument.
struct PointerEffect {
    bool non_uniform = false;      // possibly a non-uniform value
    bool keeps_contents = false;   // possibly the value that was there before the call
    bool control_flow = false;     // a value written under the control flow of the call
    std::vector<std::uint32_t> arguments;  // values derived from these arguments
    std::vector<std::uint32_t> pointees;   // ... or from the pointees of these pointer arguments
};

// What calling a function asks and gives for one parameter.
struct ParamTags {
    TriggerId required = kNoTrigger;           // the argument must be uniform
    TriggerId contents_required = kNoTrigger;  // the pointee of a pointer argument must be uniform
    std::uint32_t pointer = kNone;  // index into Summaries::pointers, for parameters into the function address space
    bool returned = false;           // the result depends on the argument
    bool contents_returned = false;  // ... or on the pointee of a pointer argument
    friend bool operator==(const ParamTags&, const ParamTags&) = default;
};

// What calling a function asks and gives.
struct FunctionTags {
    TriggerId call_site = kNoTrigger;  // must be called from uniform control flow
    std::uint32_t first_param = kNone;  // into Summaries::params; kNone when every parameter's tags are empty
    bool result_non_uniform = false;
};

// The tags of the functions analysed so far in one scope. Only call sites
// read them, so a function nothing calls keeps none; a requirement that
// callers inherit names the trigger its callee recorded.
struct Summaries {
    std::vector<FunctionTags> functions;  // per function
    std::vector<ParamTags> params;
    std::vector<PointerEffect> pointers;
    std::vector<Trigger> triggers;
};

struct Requirement {
    Node node;
    std::uint32_t trigger;  // into the analysis' own triggers when `own`, else into Summaries::triggers
    bool own;
    std::optional<Span> call;  // the call through which this function inherits it
};

// Where a memory view starts.
struct MemoryRoot {
    enum class Kind : std::uint8_t { None, Slot, ReadOnly, Writable } kind = Kind::None;
    std::uint32_t slot = 0;
    bool full = false;  // the view covers the whole variable
};

// Facts about the module that every analysis reads.
struct ModuleFacts {
    const StatementBehaviors* behaviors = nullptr;
    std::unordered_map<TypeHandle, ListRange<StructMemberDecl>> structs;  // the members of each struct type
};

class Analysis {
public:
    Analysis(const Context& c, const ModuleFacts& facts, Scope scope) : c_(c), facts_(facts), scope_(scope) {
        summaries_.functions.resize(c.functions.size());
    }

    // Whether function `f` needs analysing, once the functions it calls
    // are analysed. Errors come only from requirements, and tags are read
    // only by callers: a function that nothing calls and that asks nothing
    // needs no analysis.
    bool needed(std::uint32_t f) const { return c_.functions[f].called || may_require(f); }
    // Analyses function `f`, after every function it calls; its tags are
    // then recorded for its callers.
    std::optional<ValidationError> run(std::uint32_t f);

private:
    bool may_require(std::uint32_t f) const;

private:
    Node add() { return graph_.add(); }
    void edge(Node from, Node to) { graph_.edge(from, to); }
    Node join(Node a, Node b) {
        if (a == b) return a;
        Node n = add();
        edge(n, a);
        edge(n, b);
        return n;
    }
    Behavior behavior(StmtId id) const { return (*facts_.behaviors)[id]; }
    bool is_pointer(ExprId id) const {
        const ExpressionType t = c_.info(id).type;
        return t.type != kNoType && !t.is_reference() && std::holds_alternative<PointerType>(c_.inner(t.type));
    }

    // ---- values of function-scope variables (and pointees of pointer parameters)
    using State = std::vector<Node>;  // the node of the value per variable slot
    State merged(const std::vector<State>& states, const State& fallback) {
        if (states.empty()) return fallback;
        State out = states.front();
        for (std::size_t s = 1; s < states.size(); ++s)
            for (std::size_t i = 0; i < out.size() && i < states[s].size(); ++i) out[i] = join(out[i], states[s][i]);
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
    static Severity severity_named(std::string_view s);
    Severity severity(std::string_view rule) const;
    void push_filters(ListRange<Attribute> attributes);
    void pop_filters(ListRange<Attribute> attributes);

    // ---- analysis
    Node statement(Node cf, StmtId id);
    Node block(Node cf, const CompoundStmt& block);
    Node if_statement(Node cf, StmtId id, const IfStmt& s);
    Node switch_statement(Node cf, StmtId id, const SwitchStmt& s);
    Node loop(Node cf, ExprId condition, StmtId body, StmtId continuing);
    void assignment(Node cf, ExprId lhs, ExprId rhs, bool compound);
    Node value(Node cf, ExprId id);
    Node memory_value(Node cf, ExprId id);
    Node pointer_value(Node cf, ExprId id);
    Node call(Node cf, const CallExpr& call);
    Node call(Node cf, const CallExpr& call, std::span<const Node> args, std::span<const MemoryRoot> roots);
    Node builtin_call(Node cf, const CallExpr& call, std::span<const Node> args, Node result);
    MemoryRoot root(ExprId id, int depth = 0) const;
    Node contents(Node cf, const MemoryRoot& r) const;
    void indices(Node cf, ExprId id, Node into);
    bool uniform_input(const Param& param) const;
    bool uniform_builtin(std::string_view name) const;
    // A requirement a callee's tags pass on through the call at `call`.
    void require(Node node, TriggerId trigger, Span call) { requirements_.push_back({node, trigger, false, call}); }
    // A requirement of an operation in this function.
    void require(Node node, const Trigger& trigger) {
        requirements_.push_back({node, static_cast<std::uint32_t>(own_triggers_.size()), true, std::nullopt});
        own_triggers_.push_back(trigger);
    }
    const Trigger& trigger(const Requirement& r) const {
        return r.own ? own_triggers_[r.trigger] : summaries_.triggers[r.trigger];
    }
    // The requirement's trigger as callers name it.
    TriggerId shared_trigger(const Requirement& r);
    void reset(std::size_t params);

    const Context& c_;
    const ModuleFacts& facts_;
    Scope scope_;
    const FunctionFacts* fn_ = nullptr;
    Summaries summaries_;

    // Per function analysed; the buffers are kept from one to the next.
    UniformityGraph graph_;
    std::vector<Requirement> requirements_;
    std::vector<Trigger> own_triggers_;
    std::vector<TriggerId> shared_;  // own trigger -> its id in Summaries::triggers, or kNoTrigger
    std::vector<ParamTags> param_tags_;
    std::vector<std::uint32_t> roles_;  // per parameter node (see run)
    std::vector<bool> seen_;
    std::vector<Node> stack_;
    std::vector<Node> arg_values_;       // see call()
    std::vector<MemoryRoot> arg_roots_;
    std::vector<Node> pointees_;
    State vars_;
    std::unordered_map<std::uint32_t, std::uint32_t> var_slots_;  // VarStmt id -> slot
    std::vector<std::int32_t> pointer_param_slot_;                // parameter -> slot, or -1
    std::unordered_map<std::uint32_t, Node> lets_;                // ValueStmt id -> value node
    std::vector<Node> params_, param_contents_, value_return_contents_;
    Node cf_start_ = kNoNode;
    Node value_return_ = kNoNode;
    std::vector<Breakable> breakables_;
    std::vector<std::pair<std::string_view, Severity>> filters_;
};

Analysis::Severity Analysis::severity_named(std::string_view s) {
    if (s == "off") return Severity::Off;
    if (s == "info") return Severity::Info;
    if (s == "warning") return Severity::Warning;
    return Severity::Error;
}

// The severity of `rule` at the current point: the innermost attribute
// filter, else the module's directive, else error.
Analysis::Severity Analysis::severity(std::string_view rule) const {
    for (auto it = filters_.rbegin(); it != filters_.rend(); ++it)
        if (it->first == rule) return it->second;
    std::optional<Severity> module;
    for (const Directive& d : c_.tree.directives)
        if (d.kind == DirectiveKind::Diagnostic && d.diagnostic.rule_suffix.empty() &&
            c_.tree.text(d.diagnostic.rule) == rule)
            module = severity_named(c_.tree.text(d.diagnostic.severity));
    return module.value_or(Severity::Error);
}

void Analysis::push_filters(ListRange<Attribute> attributes) {
    for (const Attribute& a : c_.tree.list(attributes)) {
        if (a.kind != AttributeKind::Diagnostic) continue;
        const DiagnosticControl& control = c_.tree.diagnostic(a);
        if (!control.rule_suffix.empty()) continue;
        filters_.emplace_back(c_.tree.text(control.rule), severity_named(c_.tree.text(control.severity)));
    }
}

void Analysis::pop_filters(ListRange<Attribute> attributes) {
    for (const Attribute& a : c_.tree.list(attributes))
        if (a.kind == AttributeKind::Diagnostic && c_.tree.diagnostic(a).rule_suffix.empty()) filters_.pop_back();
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

// The value held by the memory a view starts at, at the current point.
Node Analysis::contents(Node cf, const MemoryRoot& r) const {
    switch (r.kind) {
        case MemoryRoot::Kind::Slot: return r.slot < vars_.size() ? vars_[r.slot] : cf;
        case MemoryRoot::Kind::Writable: return kNonUniform;
        default: return cf;
    }
}

// Evaluates the index expressions along a memory view, outermost base first,
// and adds edges from `into` to their values.
void Analysis::indices(Node cf, ExprId id, Node into) {
    if (!is_set(id)) return;
    const Expression& e = c_.tree.expr(id);
    if (const auto* i = std::get_if<IndexExpr>(&e.node)) {
        indices(cf, i->base, into);
        edge(into, value(cf, i->index));
    } else if (const auto* m = std::get_if<MemberExpr>(&e.node)) {
        indices(cf, m->base, into);
    } else if (const auto* p = std::get_if<ParenExpr>(&e.node)) {
        indices(cf, p->inner, into);
    } else if (const auto* u = std::get_if<UnaryExpr>(&e.node)) {
        if (u->op == UnaryOp::AddressOf || u->op == UnaryOp::Deref) indices(cf, u->operand, into);
        else edge(into, value(cf, id));
    } else if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
        // A pointer held by a `let` carries the indices of its initializer,
        // as they were when it was declared.
        const Resolution& r = c_.resolution(ident->ident);
        if (r.kind == ResolutionKind::Local) {
            auto it = lets_.find(r.index);
            if (it != lets_.end()) edge(into, it->second);
        } else if (r.kind == ResolutionKind::Parameter && r.member < params_.size()) {
            edge(into, params_[r.member]);
        }
    }
}

// A memory view whose value is loaded: its indices are evaluated first, then
// the memory is read.
Node Analysis::memory_value(Node cf, ExprId id) {
    Node result = add();
    edge(result, cf);
    indices(cf, id, result);
    edge(result, contents(cf, root(id)));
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
    const ExpressionInfo info = c_.info(id);
    if (info.stage != EvaluationStage::Runtime) return cf;
    const Expression& e = c_.tree.expr(id);
    if (info.type.is_reference() && !std::holds_alternative<CallExpr>(e.node)) return memory_value(cf, id);
    if (const auto* ident = std::get_if<IdentExpr>(&e.node)) {
        if (is_pointer(id)) return pointer_value(cf, id);
        const Resolution& r = c_.resolution(ident->ident);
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
                return call(cf, n);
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
                Node base = value(cf, n.base);
                return join(base, value(cf, n.index));
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                // A swizzle straight through a pointer loads the pointee.
                if (is_pointer(n.base)) return memory_value(cf, n.base);
                return value(cf, n.base);
            } else {
                return cf;
            }
        },
        e.node);
}

// The arguments' values and views go on stacks shared by the nested calls
// (each call pops what it pushed), so that a call allocates nothing.
Node Analysis::call(Node cf, const CallExpr& e) {
    const std::size_t base = arg_values_.size();
    for (ExprId a : c_.tree.list(e.args)) {
        MemoryRoot r = is_pointer(a) ? root(a) : MemoryRoot{};
        Node v = value(cf, a);
        arg_roots_.push_back(r);
        arg_values_.push_back(v);
    }
    const std::size_t n = arg_values_.size() - base;
    Node result = call(cf, e, std::span<const Node>(arg_values_.data() + base, n),
                       std::span<const MemoryRoot>(arg_roots_.data() + base, n));
    arg_values_.resize(base);
    arg_roots_.resize(base);
    return result;
}

Node Analysis::call(Node cf, const CallExpr& e, std::span<const Node> arg_values, std::span<const MemoryRoot> roots) {
    auto args = c_.tree.list(e.args);
    Node result = add();
    edge(result, cf);
    const Resolution& r = c_.resolution(e.callee);
    if (r.kind == ResolutionKind::BuiltinFunction) return builtin_call(cf, e, arg_values, result);
    const FunctionFacts* callee = r.kind == ResolutionKind::ModuleDecl ? c_.function_for_decl(r.index) : nullptr;
    if (!callee) {
        // A value constructor: uniform when its arguments are.
        for (Node a : arg_values) edge(result, a);
        return result;
    }
    const FunctionTags& tags = summaries_.functions[c_.index_of(*callee)];
    Span name = c_.tree.ident(e.callee).name.span;
    // The callee reads its pointer arguments' memory after all arguments
    // are evaluated.
    std::vector<Node>& pointees = pointees_;
    pointees.assign(args.size(), kNoNode);
    for (std::size_t i = 0; i < args.size(); ++i)
        if (roots[i].kind != MemoryRoot::Kind::None) pointees[i] = contents(cf, roots[i]);
    if (tags.call_site != kNoTrigger) require(cf, tags.call_site, name);
    if (tags.result_non_uniform) edge(result, kNonUniform);
    if (tags.first_param == kNone) return result;
    std::span<const ParamTags> param_tags(summaries_.params.data() + tags.first_param,
                                          c_.tree.list(c_.function_decl(*callee).params).size());
    std::size_t n = std::min(args.size(), param_tags.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ParamTags& p = param_tags[i];
        if (p.required != kNoTrigger) require(arg_values[i], p.required, name);
        if (p.contents_required != kNoTrigger && pointees[i] != kNoNode) require(pointees[i], p.contents_required, name);
        if (p.returned) edge(result, arg_values[i]);
        if (p.contents_returned) edge(result, pointees[i]);
    }
    // What the callee leaves behind its function-scope pointer arguments.
    for (std::size_t i = 0; i < n; ++i) {
        if (param_tags[i].pointer == kNone) continue;
        const PointerEffect* effect = &summaries_.pointers[param_tags[i].pointer];
        if (roots[i].kind != MemoryRoot::Kind::Slot || roots[i].slot >= vars_.size()) continue;
        Node after = add();
        if (effect->non_uniform) edge(after, kNonUniform);
        if (effect->control_flow) edge(after, cf);
        for (std::uint32_t j : effect->arguments)
            if (j < args.size()) edge(after, arg_values[j]);
        for (std::uint32_t j : effect->pointees)
            if (j < args.size()) edge(after, pointees[j]);
        // A view of part of the variable leaves the rest as it was.
        if (effect->keeps_contents || !roots[i].full) edge(after, vars_[roots[i].slot]);
        vars_[roots[i].slot] = after;
    }
    return result;
}

Node Analysis::builtin_call(Node cf, const CallExpr& e, std::span<const Node> args, Node result) {
    using builtins::BuiltinFunction;
    using builtins::CallSiteUniformity;
    auto f = static_cast<BuiltinFunction>(c_.resolution(e.callee).index);
    const builtins::BuiltinInfo& info = builtins::builtin_info(f);
    // Barriers and derivatives need the workgroup (or draw) in step,
    // subgroup and quad operations the subgroup.
    bool checked = false;
    switch (info.call_site) {
        case CallSiteUniformity::Required: checked = scope_ == Scope::Workgroup; break;
        case CallSiteUniformity::Derivative:
            checked = scope_ == Scope::Workgroup && severity("derivative_uniformity") == Severity::Error;
            break;
        case CallSiteUniformity::Subgroup:
            checked = scope_ == Scope::Subgroup && severity("subgroup_uniformity") == Severity::Error;
            break;
        case CallSiteUniformity::None: break;
    }
    if (checked) {
        Span name = c_.tree.ident(e.callee).name.span;
        require(cf, Trigger{name, f, false});
        if (info.uniform_argument && *info.uniform_argument < args.size()) {
            ExprId arg = c_.tree.list(e.args)[*info.uniform_argument];
            require(args[*info.uniform_argument], Trigger{c_.span(arg), f, true});
        }
    }
    bool non_uniform = info.result_non_uniform;
    if (info.call_site == CallSiteUniformity::Subgroup && scope_ == Scope::Subgroup && info.subgroup_uniform_result)
        non_uniform = false;
    if (f == BuiltinFunction::TextureLoad && !args.empty()) {
        ExprId texture = c_.tree.list(e.args)[0];
        TypeHandle t = c_.info(texture).type.type;
        const auto* tex = t == kNoType ? nullptr : std::get_if<TextureType>(&c_.inner(t));
        if (tex && tex->texture_class == TextureClass::Storage && tex->access == AccessMode::ReadWrite)
            non_uniform = true;
    }
    // Atomics read memory that other invocations change.
    if (f >= BuiltinFunction::AtomicLoad && f <= BuiltinFunction::AtomicCompareExchangeWeak) non_uniform = true;
    if (non_uniform) edge(result, kNonUniform);
    // Otherwise the result is uniform when the arguments are; a pointer
    // argument counts by its view (arrayLength of a runtime-sized array does
    // not depend on its contents).
    for (Node a : args) edge(result, a);
    return result;
}

// `lhs = rhs`, `lhs op= rhs` (compound) and `lhs++`/`lhs--` (compound, no
// rhs). The left side's indices are evaluated first, then (for compound
// forms) its value is read, then the right side is evaluated, then the
// memory is written.
void Analysis::assignment(Node cf, ExprId lhs, ExprId rhs, bool compound) {
    Node view = add();
    edge(view, cf);
    indices(cf, lhs, view);
    MemoryRoot r = root(lhs);
    Node old = kNoNode;
    if (compound) {
        old = add();
        edge(old, view);
        edge(old, contents(cf, r));
    }
    Node written = add();
    edge(written, view);
    edge(written, old);
    edge(written, is_set(rhs) ? value(cf, rhs) : cf);
    if (r.kind != MemoryRoot::Kind::Slot || r.slot >= vars_.size()) return;
    // Writing part of a variable leaves the rest as it was.
    if (!r.full) edge(written, vars_[r.slot]);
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

Node Analysis::if_statement(Node cf, StmtId id, const IfStmt& n) {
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
    // Control flow that leaves the statement only to the next one is
    // uniform again there.
    if (behavior(id) == kNext) return cf;
    return join(then_cf, else_cf);
}

Node Analysis::switch_statement(Node cf, StmtId id, const SwitchStmt& n) {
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
}

// `loop`, and `for` and `while` as the loops they stand for: the condition,
// when there is one, is `if !condition { break; }` at the top of the body.
Node Analysis::loop(Node cf, ExprId condition, StmtId body, StmtId continuing) {
    Behavior s1 = behavior(body);
    if (is_set(condition)) s1 = static_cast<Behavior>(s1 | kBreak);
    // Only a body that can end normally or continue reaches the continuing
    // block and starts another iteration.
    bool repeats = s1 & (kNext | kContinue);
    Node start = cf;
    State before = vars_;
    State phis(vars_.size());
    if (repeats) {
        start = add();
        edge(start, cf);
        for (std::size_t i = 0; i < vars_.size(); ++i) {
            phis[i] = add();
            edge(phis[i], vars_[i]);
            vars_[i] = phis[i];
        }
    }
    breakables_.push_back(Breakable{true, {}, {}});
    Node body_cf = start;
    if (is_set(condition)) {
        body_cf = value(start, condition);
        breakables_.back().breaks.push_back(vars_);
    }
    Node end_body = statement(body_cf, body);
    if (repeats) {
        std::vector<State> to_continuing = std::move(breakables_.back().continues);
        breakables_.back().continues.clear();
        if (behavior(body) & kNext) to_continuing.push_back(vars_);
        vars_ = merged(to_continuing, vars_);
        Node end_continuing = is_set(continuing) ? statement(end_body, continuing) : end_body;
        edge(start, end_continuing);
        for (std::size_t i = 0; i < phis.size() && i < vars_.size(); ++i) edge(phis[i], vars_[i]);
    }
    Breakable done = std::move(breakables_.back());
    breakables_.pop_back();
    vars_ = merged(done.breaks, before);
    if (s1 & kReturn) return repeats ? start : end_body;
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
                return if_statement(cf, id, n);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                return switch_statement(cf, id, n);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                push_filters(n.attributes);
                Node out = loop(cf, kNoExpr, n.body, n.continuing);
                pop_filters(n.attributes);
                return out;
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                return statement(cf, n.body);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                push_filters(n.attributes);
                std::size_t slots = vars_.size();
                if (is_set(n.init)) cf = statement(cf, n.init);
                Node out = loop(cf, n.condition, n.body, n.update);
                vars_.resize(slots);
                pop_filters(n.attributes);
                return out;
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                push_filters(n.attributes);
                Node out = loop(cf, n.condition, n.body, kNoStmt);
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
                // Without an initializer the variable holds the zero value,
                // written under the current control flow.
                Node init = is_set(n.decl.initializer) ? value(cf, n.decl.initializer) : cf;
                var_slots_[static_cast<std::uint32_t>(id)] = static_cast<std::uint32_t>(vars_.size());
                vars_.push_back(init);
                return cf;
            } else if constexpr (std::is_same_v<T, ValueStmt>) {
                if (n.decl.kind == ValueKind::Let && is_set(n.decl.initializer)) {
                    ExprId init = n.decl.initializer;
                    lets_[static_cast<std::uint32_t>(id)] = is_pointer(init) ? pointer_value(cf, init) : value(cf, init);
                }
                return cf;
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                assignment(cf, n.lhs, n.rhs, n.compound);
                return cf;
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                assignment(cf, n.target, kNoExpr, true);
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

// Built-in input values that are the same for every invocation of the scope.
bool Analysis::uniform_builtin(std::string_view name) const {
    if (name == "workgroup_id" || name == "num_workgroups" || name == "num_subgroups") return true;
    if (name == "subgroup_size") return fn_->stage == ShaderStage::Compute;
    if (name == "subgroup_id") return scope_ == Scope::Subgroup;
    return false;
}

// An entry-point input is uniform when it is a uniform built-in value, or a
// structure of nothing but uniform built-in values.
bool Analysis::uniform_input(const Param& param) const {
    auto builtin_name = [&](ListRange<Attribute> attributes) -> std::optional<std::string_view> {
        for (const Attribute& a : c_.tree.list(attributes))
            if (a.kind == AttributeKind::Builtin && !c_.tree.list(a.args).empty())
                return c_.tree.text(c_.span(c_.tree.list(a.args)[0]));
        return std::nullopt;
    };
    if (auto name = builtin_name(param.attributes)) return uniform_builtin(*name);
    TypeHandle t = c_.detail.ident_type(param.type);
    auto it = facts_.structs.find(t);
    if (it == facts_.structs.end()) return false;
    for (const StructMemberDecl& m : c_.tree.list(it->second)) {
        auto name = builtin_name(m.attributes);
        if (!name || !uniform_builtin(*name)) return false;
    }
    return true;
}

// Empties a hash map for the next function; a map grown large by one
// function is dropped rather than cleared, as clearing touches every bucket.
template <class Map>
void clear_map(Map& map) {
    if (map.empty()) return;
    if (map.bucket_count() > 1024) map = Map{};
    else map.clear();
}

void Analysis::reset(std::size_t params) {
    graph_.clear();
    requirements_.clear();
    own_triggers_.clear();
    vars_.clear();
    clear_map(var_slots_);
    clear_map(lets_);
    params_.assign(params, kNoNode);
    param_contents_.assign(params, kNoNode);
    value_return_contents_.assign(params, kNoNode);
    pointer_param_slot_.assign(params, -1);
    breakables_.clear();
    filters_.clear();
    arg_values_.clear();
    arg_roots_.clear();
}

TriggerId Analysis::shared_trigger(const Requirement& r) {
    if (!r.own) return r.trigger;
    if (shared_[r.trigger] == kNoTrigger) {
        shared_[r.trigger] = static_cast<TriggerId>(summaries_.triggers.size());
        summaries_.triggers.push_back(own_triggers_[r.trigger]);
    }
    return shared_[r.trigger];
}

// Whether analysing function `f` can find anything to ask: an operation
// that needs uniformity in its body, or a call to a function that asks
// something of its callers.
bool Analysis::may_require(std::uint32_t f) const {
    for (const BuiltinCallSite& b : c_.builtin_calls(f))
        if (builtins::builtin_info(b.function).call_site != builtins::CallSiteUniformity::None) return true;
    for (const CallSite& call : c_.calls(f)) {
        const FunctionFacts* callee = c_.function_for_decl(call.callee);
        if (!callee) continue;
        const FunctionTags& tags = summaries_.functions[c_.index_of(*callee)];
        if (tags.call_site != kNoTrigger) return true;
        if (tags.first_param == kNone) continue;
        const std::size_t n = c_.tree.list(c_.function_decl(*callee).params).size();
        for (std::size_t i = 0; i < n; ++i) {
            const ParamTags& p = summaries_.params[tags.first_param + i];
            if (p.required != kNoTrigger || p.contents_required != kNoTrigger) return true;
        }
    }
    return false;
}

std::optional<ValidationError> Analysis::run(std::uint32_t f) {
    fn_ = &c_.functions[f];
    const FunctionDecl fn = c_.function_decl(*fn_);
    auto params = c_.tree.list(fn.params);
    reset(params.size());
    cf_start_ = add();
    value_return_ = add();
    for (std::size_t i = 0; i < params.size(); ++i) {
        params_[i] = add();
        if (fn_->stage) {
            if (!uniform_input(params[i])) edge(params_[i], kNonUniform);
            continue;
        }
        TypeHandle t = c_.detail.ident_type(params[i].type);
        const auto* p = t == kNoType ? nullptr : std::get_if<PointerType>(&c_.inner(t));
        if (p && p->space == AddressSpace::Function) {
            // The pointee is treated as a local variable that starts with
            // the caller's value and is handed back at each return.
            param_contents_[i] = add();
            value_return_contents_[i] = add();
            pointer_param_slot_[i] = static_cast<std::int32_t>(vars_.size());
            vars_.push_back(param_contents_[i]);
        }
    }
    // The parameters' nodes come first: per node below `header`, the
    // parameter it stands for (2i: the value of parameter i, 2i + 1: its
    // pointee), or kNone.
    const Node header = graph_.size();
    roles_.assign(header, kNone);
    for (std::size_t i = 0; i < params.size(); ++i) {
        roles_[params_[i]] = static_cast<std::uint32_t>(2 * i);
        if (param_contents_[i] != kNoNode) roles_[param_contents_[i]] = static_cast<std::uint32_t>(2 * i + 1);
    }
    push_filters(fn.attributes);
    const Statement body_stmt = c_.tree.stmt(fn.body);
    const auto* body = std::get_if<CompoundStmt>(&body_stmt.node);
    if (body) block(cf_start_, *body);
    pop_filters(fn.attributes);
    if (body && (behavior(fn.body) & kNext))
        for (std::size_t i = 0; i < params.size(); ++i)
            if (pointer_param_slot_[i] >= 0)
                edge(value_return_contents_[i], vars_[static_cast<std::size_t>(pointer_param_slot_[i])]);
    graph_.index();

    // Only call sites read a function's tags: one that nothing calls needs
    // none, only the check of its own requirements.
    const bool keep = c_.functions[f].called;
    FunctionTags tags;
    param_tags_.assign(params.size(), ParamTags{});
    shared_.assign(own_triggers_.size(), kNoTrigger);

    // Requirements in source order; each claims the nodes it reaches first,
    // so that every tag names the first operation behind it.
    std::stable_sort(requirements_.begin(), requirements_.end(), [&](const Requirement& a, const Requirement& b) {
        return trigger(a).span.start < trigger(b).span.start;
    });
    seen_.assign(graph_.size(), false);
    for (const Requirement& req : requirements_) {
        if (seen_[req.node]) continue;
        seen_[req.node] = true;
        stack_.assign(1, req.node);
        while (!stack_.empty()) {
            Node n = stack_.back();
            stack_.pop_back();
            if (n == kNonUniform) {
                const Trigger& t = trigger(req);
                ValidationError error = make_error(t.span, message(t));
                if (req.call)
                    error.spans.push_back(Label{*req.call, "the requirement reaches this function through this call"});
                return error;
            }
            if (keep && n < header) {
                if (n == cf_start_ && tags.call_site == kNoTrigger) tags.call_site = shared_trigger(req);
                if (std::uint32_t r = roles_[n]; r != kNone) {
                    ParamTags& p = param_tags_[r / 2];
                    TriggerId& slot = (r % 2) ? p.contents_required : p.required;
                    if (slot == kNoTrigger) slot = shared_trigger(req);
                }
            }
            for (Node m : graph_.successors(n))
                if (!seen_[m]) {
                    seen_[m] = true;
                    stack_.push_back(m);
                }
        }
    }
    if (!keep) return std::nullopt;

    graph_.reachable(value_return_, seen_);
    tags.result_non_uniform = seen_[kNonUniform];
    for (std::size_t i = 0; i < params.size(); ++i) {
        param_tags_[i].returned = seen_[params_[i]];
        param_tags_[i].contents_returned = param_contents_[i] != kNoNode && seen_[param_contents_[i]];
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (value_return_contents_[i] == kNoNode) continue;
        graph_.reachable(value_return_contents_[i], seen_);
        PointerEffect effect;
        effect.non_uniform = seen_[kNonUniform];
        effect.keeps_contents = seen_[param_contents_[i]];
        effect.control_flow = seen_[cf_start_];
        for (std::size_t j = 0; j < params.size(); ++j) {
            if (seen_[params_[j]]) effect.arguments.push_back(static_cast<std::uint32_t>(j));
            if (j != i && param_contents_[j] != kNoNode && seen_[param_contents_[j]])
                effect.pointees.push_back(static_cast<std::uint32_t>(j));
        }
        param_tags_[i].pointer = static_cast<std::uint32_t>(summaries_.pointers.size());
        summaries_.pointers.push_back(std::move(effect));
    }
    if (std::any_of(param_tags_.begin(), param_tags_.end(), [](const ParamTags& p) { return p != ParamTags{}; })) {
        tags.first_param = static_cast<std::uint32_t>(summaries_.params.size());
        summaries_.params.insert(summaries_.params.end(), param_tags_.begin(), param_tags_.end());
    }
    summaries_.functions[f] = tags;
    return std::nullopt;
}

// Whether any function calls a subgroup or quad operation: without one the
// subgroup scope asks nothing.
bool calls_subgroup_operations(const Context& c) {
    for (std::uint32_t f = 0; f < c.functions.size(); ++f)
        for (const BuiltinCallSite& call : c.builtin_calls(f))
            if (builtins::builtin_info(call.function).call_site == builtins::CallSiteUniformity::Subgroup)
                return true;
    return false;
}

// Analyses the functions in the order of their declarations, each after
// the functions it calls: at each function declaration, every function
// reachable from it that is not analysed yet, callees first (an iterative
// post-order over the call graph).
class UniformityChecks final : public CheckFamily {
public:
    explicit UniformityChecks(const Context& c)
        : c_(c),
          behaviors_(c),
          workgroup_(c, facts_, Scope::Workgroup),
          state_(c.functions.size(), 0) {
        facts_.behaviors = &behaviors_;
        for (std::uint32_t d = 0; d < c.tree.decls.size(); ++d) {
            if (c.detail.declarations[d].list != ModuleListKind::Type) continue;
            const GlobalDecl decl = c.tree.decls[d];
            if (const auto* s = std::get_if<StructDecl>(&decl.node)) facts_.structs[c.detail.declarations[d].index] = s->members;
        }
        if (calls_subgroup_operations(c)) subgroup_.emplace(c, facts_, Scope::Subgroup);
    }

    std::optional<ValidationError> declaration(std::uint32_t d) override {
        std::int32_t index = c_.function_of_decl[d];
        if (index < 0) return std::nullopt;
        auto root = static_cast<std::uint32_t>(index);
        if (state_[root]) return std::nullopt;
        stack_.emplace_back(root, 0);
        state_[root] = 1;
        while (!stack_.empty()) {
            auto& [f, next] = stack_.back();
            const auto calls = c_.calls(f);
            if (next < calls.size()) {
                const FunctionFacts* callee = c_.function_for_decl(calls[next++].callee);
                if (!callee) continue;
                const std::uint32_t g = c_.index_of(*callee);
                if (!state_[g]) {
                    state_[g] = 1;
                    stack_.emplace_back(g, 0);
                }
                continue;
            }
            std::uint32_t done = f;
            stack_.pop_back();
            const bool in_workgroup = workgroup_.needed(done);
            const bool in_subgroup_scope = subgroup_ && subgroup_->needed(done);
            if (!in_workgroup && !in_subgroup_scope) continue;
            behaviors_.add_function(done);
            std::optional<ValidationError> error;
            if (in_workgroup) error = workgroup_.run(done);
            if (in_subgroup_scope) {
                std::optional<ValidationError> in_subgroup = subgroup_->run(done);
                if (in_subgroup && (!error || in_subgroup->spans.front().span.start < error->spans.front().span.start))
                    error = std::move(in_subgroup);
            }
            if (error) return error;
        }
        return std::nullopt;
    }

private:
    const Context& c_;
    StatementBehaviors behaviors_;
    ModuleFacts facts_;
    Analysis workgroup_;
    std::optional<Analysis> subgroup_;  // only when some function calls a subgroup or quad operation
    std::vector<std::uint8_t> state_;  // per function: analysed or on the stack
    std::vector<std::pair<std::uint32_t, std::size_t>> stack_;
};

}  // namespace

std::unique_ptr<CheckFamily> uniformity_checks(const Context& context) {
    return std::make_unique<UniformityChecks>(context);
}

}  // namespace trovik::wgsl::validation
