#pragma once
// The resolver's working state, shared by its parts: module scope
// (resolver.cpp), types (resolve_types.cpp), expressions
// (resolve_expressions.cpp), value constructors (resolve_constructors.cpp),
// calls (resolve_calls.cpp) and function bodies (resolve_statements.cpp).

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wgsl/constant_value.h"
#include "wgsl/module.h"
#include "wgsl/module_detail.h"
#include "wgsl/parse_error.h"
#include "wgsl/resolver/global_names.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/types.h"

namespace trovik::wgsl {

// An expression's value after the load rule: its type, when it is known
// and, for const-expressions, its value.
struct Operand {
    TypeHandle type = kNoType;
    EvaluationStage stage = EvaluationStage::Runtime;
    const ConstantValue* value = nullptr;
};

class Resolver {
public:
    // The order in which run() resolves the declarations.
    enum class Order {
        // Every module-scope declaration other than a function (dependencies
        // first), then every function signature, then every function body.
        // The first error in this order is the one reported.
        ByPhase,
        // One walk in source order: each declaration is resolved where it
        // appears, after the declarations it refers to, and a use of a
        // declaration that is not resolved yet resolves it (with its
        // dependencies) on the spot. In a large module each part of the tree
        // is then still in the processor's cache when its uses are resolved,
        // where the phase order walks the whole tree four times. A valid
        // module comes out the same either way; on an error, only the phase
        // order says which error comes first.
        SourceOrder,
    };
    explicit Resolver(SyntaxTree tree);
    std::expected<Module, ParseError> run(Order order = Order::ByPhase);
    // After run(Order::SourceOrder) failed: whether the error might not be
    // the first in phase order (it arose after the module-scope names were
    // collected).
    bool error_needs_phase_order() const { return error_in_walk_; }
    // The tree back, once run() has failed.
    SyntaxTree take_tree() { return std::move(detail_->tree); }

    // ---- errors
    // Records the first error; always returns false so callers can
    // `return fail(...)`.
    bool fail(Span span, std::string message);

    // ---- module scope (resolver.cpp)
    bool check_directives();
    bool collect_globals();
    bool order_globals(std::vector<std::uint32_t>& order);
    bool resolve_global(std::uint32_t index);
    bool resolve_struct(std::uint32_t index, const StructDecl& decl);
    bool resolve_global_var(std::uint32_t index, const VarDecl& decl);
    bool resolve_global_value(std::uint32_t index, const ValueDecl& decl);
    bool resolve_function_signature(std::uint32_t index, const FunctionDecl& decl);
    bool resolve_function_body(std::uint32_t index, const FunctionDecl& decl);
    bool check_recursion();
    bool resolve_by_phase();
    bool resolve_in_source_order();
    // In the source-order walk, resolve the module-scope declaration at
    // `decl` (after the declarations it refers to) or the signature of the
    // function at `decl` before a use reads it. No-ops in the phase order,
    // where everything used is resolved before.
    bool ensure_global(std::uint32_t decl);
    bool ensure_signature(std::uint32_t decl);
    bool ensure_signature(std::uint32_t decl, const FunctionDecl& decoded);
    // Visits `root` and the declarations other than functions that it refers
    // to, not visited before, each after the ones it refers to, calling
    // `done(decl)` (false stops the walk) as each is reached. A cycle fails.
    template <class Done>
    bool visit_dependencies(std::uint32_t root, Done done);
    // Reports the cycle that closes when the declaration on top of `stack`
    // (the declarations being walked, outermost first) refers back to `first`.
    bool fail_cycle(std::span<const std::uint32_t> stack, std::uint32_t first);
    bool check_attributes(std::span<const Attribute> attributes);
    std::optional<std::uint32_t> attribute_u32(const Attribute& attribute, std::size_t arg = 0);
    // The value of an attribute's first argument once check_attributes has
    // resolved and checked it as attribute_u32 does.
    std::uint32_t checked_u32(const Attribute& attribute);

    // ---- types (resolve_types.cpp)
    std::optional<TypeHandle> resolve_type(TemplatedIdentId id);
    std::optional<TypeHandle> type_argument(ExprId id);
    std::optional<TypeHandle> predeclared_type(TemplatedIdentId id, std::string_view name, bool& found);
    // The element count of an array or the byte size of a buffer (`what`
    // names it in messages): a positive const-expression, or an
    // override-expression (`size` says which).
    std::optional<std::uint32_t> array_count(ExprId id, ArraySize& size,
                                             std::string_view what = "array element count");
    std::optional<std::string_view> enumerant_argument(ExprId id);

    // ---- expressions (resolve_expressions.cpp)
    bool resolve_expr(ExprId id);
    // Resolves `id` and applies the load rule.
    std::optional<Operand> operand(ExprId id);
    // Converts a resolved operand to `target` (automatic conversions of
    // abstract numerics), checking constant values against the range.
    std::optional<Operand> convert_operand(ExprId id, const Operand& op, TypeHandle target);
    // Concretizes an operand whose type is abstract (let/var initializers).
    std::optional<Operand> concretize_operand(ExprId id, const Operand& op);
    bool resolve_literal(ExprId id, const LiteralExpr& e);
    bool resolve_ident_expr(ExprId id, const IdentExpr& e);
    bool resolve_unary(ExprId id, const UnaryExpr& e);
    bool resolve_binary(ExprId id, const BinaryExpr& e);
    bool resolve_index(ExprId id, const IndexExpr& e);
    bool resolve_member(ExprId id, const MemberExpr& e);
    // The type of `lhs op rhs` (with conversions of both sides to their
    // common type); used by binary expressions and compound assignment.
    std::optional<TypeHandle> binary_result(Span span, BinaryOp op, TypeHandle& lhs, TypeHandle& rhs);
    bool check_constant_right_operand(Span span, BinaryOp op, TypeHandle lhs, const ConstantValue& rhs);
    // Stores `value` for `id` and marks it constant.
    void set_constant(ExprId id, ConstantValue value);
    void set_value(ExprId id, TypeHandle type, EvaluationStage stage);

    // ---- calls and constructors (resolve_calls.cpp, resolve_constructors.cpp)
    bool resolve_call(ExprId id, const CallExpr& e);
    bool resolve_user_call(ExprId id, const CallExpr& e, std::uint32_t decl);
    bool resolve_builtin_call(ExprId id, const CallExpr& e, std::uint32_t function);
    bool resolve_constructor(ExprId id, const CallExpr& e, std::optional<TypeHandle> type);
    bool resolve_inferred_constructor(ExprId id, const CallExpr& e, std::string_view name);
    bool construct(ExprId id, const CallExpr& e, TypeHandle type, std::span<const Operand> args);

    // ---- function bodies (resolve_statements.cpp)
    bool resolve_statement(StmtId id);
    bool resolve_block(StmtId id, bool new_scope);
    bool resolve_local_var(StmtId id, const VarDecl& decl);
    bool resolve_local_value(StmtId id, const ValueDecl& decl);
    bool resolve_assign(const Statement& stmt, const AssignStmt& s);
    bool resolve_condition(ExprId id);
    bool declare_local(Ident name, Resolution resolution, ExpressionInfo use);

    // ---- name lookup
    struct LocalName {
        std::string_view name;
        Resolution resolution;
        ExpressionInfo use;
        // The index in locals_ of the declaration of the same name that this
        // one shadows, or kNotShadowing.
        std::uint32_t shadowed = kNotShadowing;
    };
    static constexpr std::uint32_t kNotShadowing = ~std::uint32_t{0};
    const LocalName* find_local(std::string_view name) const;
    // Local scopes. A function's first few names are found by a scan; past
    // kIndexedLocals names in scope they are found by hash, so that a
    // function with many locals stays linear.
    static constexpr std::size_t kIndexedLocals = 16;
    void push_local(LocalName local);
    void index_local(std::uint32_t index);
    void open_local_scope() { scope_starts_.push_back(locals_.size()); }
    void close_local_scope();
    void clear_locals();
    std::optional<std::uint32_t> find_global(std::string_view name) const;
    void set_resolution(TemplatedIdentId id, Resolution r);

    ExpressionInfo info(ExprId id) const { return detail_->expression(id); }
    void set_info(ExprId id, const ExpressionInfo& i) {
        detail_->expressions[static_cast<std::uint32_t>(id)] = detail_->compact(i);
    }
    std::string text(Span span) const { return std::string(tree_.text(span)); }
    std::string type_name(TypeHandle t) const { return type_text(arena_.types(), t); }
    // Whether the declaration at `decl` is a function, read from its
    // module-list entry rather than by decoding the declaration.
    bool is_function(std::uint32_t decl) const {
        const ModuleListKind list = detail_->declarations[decl].list;
        return list == ModuleListKind::Function || list == ModuleListKind::EntryPoint;
    }
    // The module-list record of the function declared at `decl`.
    const Function& function_of(std::uint32_t decl) const {
        const ModuleListEntry entry = detail_->declarations[decl];
        return entry.list == ModuleListKind::EntryPoint ? module_.entry_points[entry.index].function
                                                        : module_.functions[entry.index];
    }

    // ---- state
    std::shared_ptr<ModuleDetail> detail_;
    const SyntaxTree& tree_;
    TypeArena arena_;
    Module module_;
    std::optional<ParseError> error_;
    bool f16_enabled_ = false;
    bool subgroups_enabled_ = false;

    GlobalNames globals_;
    // Per module-scope declaration: the span of its name (empty for a
    // const_assert). The name table compares a lookup against it: 8 bytes
    // per declaration, where decoding the declaration reads its whole record.
    std::vector<Span> decl_names_;
    // The walks over the module-scope declarations ask for the source text at
    // a declaration's name this many declarations ahead: in a large module
    // the text is no longer cached, and waiting for each name in turn would
    // cost a memory round trip per declaration.
    static constexpr std::uint32_t kTextAhead = 8;
    // One bit per (length, first byte) class of the global names: most
    // lookups (built-in functions, predeclared types) skip the hash table.
    static std::size_t name_class(std::string_view name) {
        return (name.size() & 31) * 64 + (static_cast<unsigned char>(name.empty() ? 0 : name[0]) & 63);
    }
    std::vector<bool> global_classes_ = std::vector<bool>(32 * 64, false);
    // Per module-scope declaration: for a struct or an alias, the type it
    // names (kNoType for other declarations and before it is resolved).
    // What a use of a var, const or override gives is written straight into
    // ModuleDetail::global_uses.
    std::vector<TypeHandle> global_types_;
    void set_global_use(std::uint32_t decl, const ExpressionInfo& use) {
        detail_->global_uses[decl] = detail_->compact(use);
    }

    std::vector<LocalName> locals_;          // in scope, in declaration order
    std::vector<std::size_t> scope_starts_;  // index in locals_ where each open scope starts
    std::unordered_map<std::string_view, std::uint32_t> innermost_local_;  // name -> index in locals_
    bool locals_indexed_ = false;  // innermost_local_ holds every name of locals_
    std::vector<bool> vector_component_;  // per expression: a reference to one vector component
    // Values that convert_operand produced and scalar values read back from
    // ModuleDetail::constants: they live while the declaration being
    // resolved is (an Operand points at them) and are dropped before the
    // next one; values that an expression or a name keeps are copied into
    // ModuleDetail::constants.
    std::deque<ConstantValue> converted_;

    struct CallEdge {
        std::uint32_t caller = 0;
        std::uint32_t callee = 0;
        Span span;
    };
    std::vector<CallEdge> calls_;  // calls of user functions, by caller in declaration order

    // The function whose body is being resolved.
    std::uint32_t current_decl_ = 0;
    Function* current_function_ = nullptr;
    std::optional<TypeHandle> current_result_;

    // ---- resolution order
    std::vector<std::uint32_t> order_;  // the phase order's declarations other than functions, dependencies first
    // The walk over the dependencies of module-scope declarations: per
    // declaration, whether it is done, under way (its dependencies being
    // walked) or not reached yet; the declarations under way with the ones
    // they refer to.
    enum class Progress : std::uint8_t { NotReached, UnderWay, Resolved };
    std::vector<Progress> progress_;
    struct DependencyFrame {
        std::uint32_t decl = 0;
        std::uint32_t first = 0, end = 0, next = 0;  // its dependencies: dependencies_[first, end)
    };
    std::vector<DependencyFrame> dependency_stack_;
    std::vector<std::uint32_t> dependencies_;
    std::vector<std::string_view> references_;  // of the declaration being entered
    std::vector<bool> signature_started_;  // per declaration
    bool on_demand_ = false;               // uses resolve what they read (the source-order walk)
    bool in_global_ = false;               // resolving a module-scope declaration other than a function
    bool error_in_walk_ = false;

    // Sets the state of the function body being resolved aside while a
    // module-scope declaration or another function's signature is resolved
    // in the middle of it: those see no locals and no enclosing function.
    class ModuleScope {
    public:
        explicit ModuleScope(Resolver& r);
        ~ModuleScope();
        ModuleScope(const ModuleScope&) = delete;
        ModuleScope& operator=(const ModuleScope&) = delete;

    private:
        Resolver& r_;
        bool active_ = false;
        std::vector<LocalName> locals_;
        std::vector<std::size_t> scope_starts_;
        std::unordered_map<std::string_view, std::uint32_t> innermost_local_;
        bool locals_indexed_ = false;
        std::uint32_t current_decl_ = 0;
        Function* current_function_ = nullptr;
        std::optional<TypeHandle> current_result_;
    };
};

}  // namespace trovik::wgsl
