// Function bodies: scopes, local declarations and the type rules of
// statements.

#include <fmt/format.h>

#include "wgsl/resolver/predeclared.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {

// The clash test compares the matched entry's position in locals_ with the start of the innermost
// scope. At or after that start, the name was already declared in this scope and is rejected.
// Before it, the new entry is pushed and the older one is only shadowed. Reading
// scope_starts_.back() needs at least one open scope.
bool Resolver::declare_local(Ident name, Resolution resolution, ExpressionInfo use) {
    std::string_view text = tree_.text(name);
    // A name of an enclosing scope may be shadowed; one of this scope not.
    const LocalName* same = find_local(text);
    if (same && static_cast<std::size_t>(same - locals_.data()) >= scope_starts_.back())
        return fail(name.span, fmt::format("redeclaration of '{}'", text));
    push_local(LocalName{text, resolution, use});
    return true;
}

// operand reports its own errors, so a false from it is passed on without a second message. The
// ScalarType test comes before the scalar is read, so a vector of bool fails here just as an i32
// does.
bool Resolver::resolve_condition(ExprId id) {
    auto op = operand(id);
    if (!op) return false;
    if (!std::holds_alternative<ScalarType>(arena_.inner(op->type)) || *arena_.scalar_of(op->type) != kBool)
        return fail(tree_.expr(id).span, fmt::format("condition must be a bool, not '{}'", type_name(op->type)));
    return true;
}

// Any statement that is not a compound is forwarded to resolve_statement, so bodies can be written
// either way. When new_scope is false the block's declarations land in the caller's scope; the
// loop statement relies on this.
bool Resolver::resolve_block(StmtId id, bool new_scope) {
    const Statement& stmt = tree_.stmt(id);
    auto* block = std::get_if<CompoundStmt>(&stmt.node);
    if (!block) return resolve_statement(id);
    if (!check_attributes(tree_.list(block->attributes))) return false;
    if (new_scope) open_local_scope();
    bool ok = true;
    for (StmtId s : tree_.list(block->statements)) {
        // Resolution stops at the first failing statement, so at most one error is reported from a
        // block.
        ok = resolve_statement(s);
        if (!ok) break;
    }
    // The scope is closed even after a failure, so scope_starts_ stays balanced for the enclosing
    // statements.
    if (new_scope) {
        close_local_scope();
    }
    return ok;
}

// A var is typed in one of three ways: by its declared type, by its initializer converted to that
// type, or by its initializer concretized when no type is written. The address space defaults to
// Function. Only the first template argument is read, and it must name a known space.
bool Resolver::resolve_local_var(StmtId id, const VarDecl& decl) {
    auto targs = tree_.list(decl.template_args);
    AddressSpace space = AddressSpace::Function;
    if (!targs.empty()) {
        auto name = enumerant_argument(targs[0]);
        if (!name) return false;
        auto s = address_space_named(*name);
        if (!s) return fail(tree_.expr(targs[0]).span, fmt::format("unknown address space '{}'", *name));
        space = *s;
    }
    std::optional<TypeHandle> type;
    if (is_set(decl.type)) {
        type = resolve_type(decl.type);
        if (!type) return false;
    }
    if (is_set(decl.initializer)) {
        auto init = operand(decl.initializer);
        if (!init) return false;
        // With a declared type the initializer must convert to it, and the declared type is kept.
        // Without one, the concretized initializer supplies the type.
        auto converted = type ? convert_operand(decl.initializer, *init, *type)
                              : concretize_operand(decl.initializer, *init);
        if (!converted) return false;
        type = converted->type;
    }
    // A var with neither a type nor an initializer reaches this point with no type.
    if (!type) return fail(decl.name.span, fmt::format("the type of '{}' cannot be inferred", tree_.text(decl.name)));
    ExpressionInfo use;
    // The variable is used as a reference in its address space with that space's default access,
    // which lets assignment and increment accept it.
    use.type = ExpressionType{*type, ReferenceView{space, default_access(space)}};
    use.stage = EvaluationStage::Runtime;
    // The resolution index is the declaring statement's id, so each later use of the name leads
    // back to this statement.
    if (!declare_local(decl.name, Resolution{ResolutionKind::Local, static_cast<std::uint32_t>(id), 0}, use))
        return false;
    // These three records are written only after declare_local succeeds, so a redeclaration leaves
    // no trace. current_function_ must be set while a body is resolved.
    detail_->local_uses.push_back(LocalUse{id, detail_->compact(use)});
    module_.local_variables.push_back(LocalVariable{decl.name.span, *type});
    ++current_function_->local_variables.count;
    return true;
}

// const and let both need an initializer. A const additionally needs a const-stage operand that
// carries a value. That value, converted to the declared type if one is written, is appended to
// detail_->constants, and its index is kept in use.constant. A let is converted or concretized
// like a var and is a runtime value.
bool Resolver::resolve_local_value(StmtId id, const ValueDecl& decl) {
    std::optional<TypeHandle> type;
    if (is_set(decl.type)) {
        type = resolve_type(decl.type);
        if (!type) return false;
    }
    const char* keyword = decl.kind == ValueKind::Const ? "const" : "let";
    if (!is_set(decl.initializer)) return fail(decl.name.span, fmt::format("a '{}' declaration needs an initializer", keyword));
    auto init = operand(decl.initializer);
    if (!init) return false;
    ExpressionInfo use;
    if (decl.kind == ValueKind::Const) {
        if (init->stage != EvaluationStage::Const || !init->value)
            return fail(tree_.expr(decl.initializer).span, "a 'const' initializer must be a const-expression");
        Operand value = *init;
        if (type) {
            auto converted = convert_operand(decl.initializer, *init, *type);
            if (!converted) return false;
            value = *converted;
        }
        // Neither branch sets a reference view, so resolve_assign and the increment case reject a
        // const or let as a target.
        use.type = ExpressionType{value.type, std::nullopt};
        use.stage = EvaluationStage::Const;
        use.constant = detail_->constants.push_back(*value.value);
    } else {
        auto converted =
            type ? convert_operand(decl.initializer, *init, *type) : concretize_operand(decl.initializer, *init);
        if (!converted) return false;
        use.type = ExpressionType{converted->type, std::nullopt};
        use.stage = EvaluationStage::Runtime;
    }
    detail_->local_uses.push_back(LocalUse{id, detail_->compact(use)});
    return declare_local(decl.name, Resolution{ResolutionKind::Local, static_cast<std::uint32_t>(id), 0}, use);
}

// The target must resolve to a reference that is not read-only and whose store type is not an
// atomic. A plain assignment only needs the right side to convert to the store type.
bool Resolver::resolve_assign(const Statement& stmt, const AssignStmt& s) {
    if (!resolve_expr(s.lhs)) return false;
    const ExpressionInfo target = info(s.lhs);
    Span lhs_span = tree_.expr(s.lhs).span;
    if (target.type.type == kNoType || !target.type.is_reference())
        return fail(lhs_span, fmt::format("cannot assign to '{}': it is not a reference to memory", text(lhs_span)));
    if (target.type.reference->access == AccessMode::Read)
        return fail(lhs_span, fmt::format("cannot assign to '{}': it is read-only", text(lhs_span)));
    TypeHandle store = target.type.type;
    if (std::holds_alternative<AtomicType>(arena_.inner(store)))
        return fail(lhs_span, "an atomic cannot be assigned; use atomicStore");
    auto rhs = operand(s.rhs);
    if (!rhs) return false;
    // For a compound assignment, binary_result works out the operator's result from the store type
    // and the right operand's type. The right operand is converted to rt, and a constant right
    // side is checked against the operator as well.
    if (!s.compound) return convert_operand(s.rhs, *rhs, store).has_value();
    TypeHandle lt = store, rt = rhs->type;
    auto result = binary_result(stmt.span, s.op, lt, rt);
    if (!result) return false;
    auto rc = convert_operand(s.rhs, *rhs, rt);
    if (!rc) return false;
    if (rc->value && !check_constant_right_operand(stmt.span, s.op, lt, *rc->value)) return false;
    // The result must equal the stored type, so an operator that would change the variable's type
    // is rejected.
    if (*result != store || lt != store)
        return fail(stmt.span, fmt::format("the result '{}' of the compound assignment does not match '{}'",
                                           type_name(*result), type_name(store)));
    return true;
}

// Dispatch uses std::visit over the statement's node variant. Each branch returns false after
// reporting an error. Node kinds with no branch of their own are accepted without checks.
bool Resolver::resolve_statement(StmtId id) {
    const Statement& stmt = tree_.stmt(id);
    return std::visit(
        [&](const auto& n) -> bool {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                return resolve_block(id, true);
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                // A bare return is valid only in a function with no result type; current_result_
                // holds that type when there is one.
                if (!is_set(n.value)) {
                    if (current_result_) return fail(stmt.span, "missing return value");
                    return true;
                }
                // The value is resolved before the result type is checked, so errors inside the
                // expression are reported first.
                auto op = operand(n.value);
                if (!op) return false;
                if (!current_result_)
                    return fail(tree_.expr(n.value).span, "a function without a return type cannot return a value");
                return convert_operand(n.value, *op, *current_result_).has_value();
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                if (!check_attributes(tree_.list(n.attributes)) || !resolve_condition(n.condition)) return false;
                if (!resolve_block(n.body, true)) return false;
                // The else branch goes through resolve_statement, so it may be another if or a
                // compound, which then opens its own scope.
                return !is_set(n.else_branch) || resolve_statement(n.else_branch);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                if (!check_attributes(tree_.list(n.attributes)) || !check_attributes(tree_.list(n.body_attributes)))
                    return false;
                auto selector = operand(n.selector);
                if (!selector) return false;
                auto is_int_scalar = [&](TypeHandle t) {
                    return std::holds_alternative<ScalarType>(arena_.inner(t)) && is_integer(*arena_.scalar_of(t));
                };
                if (!is_int_scalar(selector->type))
                    return fail(tree_.expr(n.selector).span,
                                fmt::format("switch selector must be i32 or u32, not '{}'", type_name(selector->type)));
                // The selector and every case value convert to one common type.
                TypeHandle common = selector->type;
                std::vector<std::pair<ExprId, Operand>> cases;
                for (const SwitchClause& clause : tree_.list(n.clauses)) {
                    for (const CaseSelector& sel : tree_.list(clause.selectors)) {
                        // A default selector carries no expression and takes no part in the common
                        // type.
                        if (!is_set(sel.expr)) continue;
                        auto c = operand(sel.expr);
                        if (!c) return false;
                        if (!is_int_scalar(c->type))
                            return fail(sel.span, fmt::format("case selector must be an integer, not '{}'",
                                                              type_name(c->type)));
                        if (c->stage != EvaluationStage::Const)
                            return fail(sel.span, "case selector must be a const-expression");
                        // The empty branch leaves common unchanged.
                        if (conversion_rank(arena_, c->type, common)) {
                        } else if (conversion_rank(arena_, common, c->type)) {
                            common = c->type;
                        } else {
                            return fail(sel.span, fmt::format("case selector of type '{}' does not match '{}'",
                                                              type_name(c->type), type_name(common)));
                        }
                        cases.emplace_back(sel.expr, *c);
                    }
                }
                // Concretizing gives a concrete integer type even when every value was abstract.
                // The selector and each recorded case value are then converted to it.
                common = arena_.concretize(common);
                if (!convert_operand(n.selector, *selector, common)) return false;
                for (auto& [expr, c] : cases)
                    if (!convert_operand(expr, c, common)) return false;
                // Clause bodies are resolved only after every selector has been checked, and each
                // body gets its own scope.
                for (const SwitchClause& clause : tree_.list(n.clauses))
                    if (!resolve_block(clause.body, true)) return false;
                return true;
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                if (!check_attributes(tree_.list(n.attributes))) return false;
                // The continuing block sees the body's declarations.
                open_local_scope();
                bool ok = resolve_block(n.body, false);
                // The continuing block is skipped when the body failed. Its own compound opens a
                // nested scope.
                if (ok && is_set(n.continuing)) ok = resolve_statement(n.continuing);
                close_local_scope();
                return ok;
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                return resolve_block(n.body, true);
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                return resolve_condition(n.condition);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                if (!check_attributes(tree_.list(n.attributes))) return false;
                // This scope holds the init declaration, so the condition, the update and the body
                // can all see it. The body's nested scope lets it shadow the init variable.
                open_local_scope();
                bool ok = !is_set(n.init) || resolve_statement(n.init);
                if (ok && is_set(n.condition)) ok = resolve_condition(n.condition);
                if (ok && is_set(n.update)) ok = resolve_statement(n.update);
                if (ok) ok = resolve_block(n.body, true);
                close_local_scope();
                return ok;
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                if (!check_attributes(tree_.list(n.attributes)) || !resolve_condition(n.condition)) return false;
                return resolve_block(n.body, true);
            } else if constexpr (std::is_same_v<T, CallStmt>) {
                return resolve_expr(n.call);
            } else if constexpr (std::is_same_v<T, VarStmt>) {
                return resolve_local_var(id, n.decl);
            } else if constexpr (std::is_same_v<T, ValueStmt>) {
                return resolve_local_value(id, n.decl);
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                return resolve_assign(stmt, n);
            } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                // A phony assignment only needs a resolvable right-hand side.
                return operand(n.value).has_value();
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                // The checks run in a fixed order: the target must be a reference, then an integer
                // scalar (which excludes atomics and vectors), then not read-only. The first one
                // that fails decides the message.
                if (!resolve_expr(n.target)) return false;
                const ExpressionInfo target = info(n.target);
                Span span = tree_.expr(n.target).span;
                if (target.type.type == kNoType || !target.type.is_reference())
                    return fail(span, fmt::format("cannot {} '{}': it is not a reference to memory",
                                                  n.increment ? "increment" : "decrement", text(span)));
                TypeHandle t = target.type.type;
                if (!std::holds_alternative<ScalarType>(arena_.inner(t)) || !is_integer(*arena_.scalar_of(t)))
                    return fail(span, fmt::format("'{}' of type '{}' cannot be {}", text(span), type_name(t),
                                                  n.increment ? "incremented" : "decremented"));
                if (target.type.reference->access == AccessMode::Read)
                    return fail(span, fmt::format("cannot modify '{}': it is read-only", text(span)));
                return true;
            } else if constexpr (std::is_same_v<T, ConstAssertStmt>) {
                // The assertion must be a bool, must be evaluated at const stage with a value, and
                // that value must be true. std::get<bool> depends on the kBool check having passed
                // first.
                auto op = operand(n.condition);
                if (!op) return false;
                Span span = tree_.expr(n.condition).span;
                if (!std::holds_alternative<ScalarType>(arena_.inner(op->type)) || *arena_.scalar_of(op->type) != kBool)
                    return fail(span, "const_assert condition must be a bool");
                if (op->stage != EvaluationStage::Const || !op->value)
                    return fail(span, "const_assert condition must be a const-expression");
                if (!std::get<bool>(op->value->scalar)) return fail(span, "const_assert failed");
                return true;
            } else {
                return true;
            }
        },
        stmt.node);
}

}  // namespace trovik::wgsl
