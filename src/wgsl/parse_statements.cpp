// Statements: blocks, control flow, local declarations, assignments and
// calls.

#include <fmt/format.h>

#include "wgsl/parser_impl.h"

namespace trovik::wgsl::detail {
namespace {

// Maps each compound-assignment token to the binary operator it applies; `op` is written only when
// the result is true.
bool compound_assign_op(TokenKind k, BinaryOp& op) {
    switch (k) {
    case TokenKind::PlusEqual: op = BinaryOp::Add; return true;
    case TokenKind::MinusEqual: op = BinaryOp::Sub; return true;
    case TokenKind::StarEqual: op = BinaryOp::Mul; return true;
    case TokenKind::SlashEqual: op = BinaryOp::Div; return true;
    case TokenKind::PercentEqual: op = BinaryOp::Mod; return true;
    case TokenKind::AndEqual: op = BinaryOp::BitAnd; return true;
    case TokenKind::OrEqual: op = BinaryOp::BitOr; return true;
    case TokenKind::XorEqual: op = BinaryOp::BitXor; return true;
    case TokenKind::ShiftLeftEqual: op = BinaryOp::ShiftLeft; return true;
    case TokenKind::ShiftRightEqual: op = BinaryOp::ShiftRight; return true;
    default: return false;
    }
}

// These are the tokens that can begin an lhs_expression, plus '_' for a phony assignment.
// parse_statement and parse_for use the test to choose parse_updating_or_call.
bool starts_updating_or_call(TokenKind k) {
    return k == TokenKind::Ident || k == TokenKind::Star || k == TokenKind::And || k == TokenKind::AndAnd ||
           k == TokenKind::ParenLeft || k == TokenKind::Underscore;
}

}  // namespace

StmtId Parser::parse_statement() {
    const Token t = cur();
    const std::uint32_t start = t.start;
    // Shared ending for simple statements: it requires ';' and makes the span run from the
    // statement's first token to the end of ';'. failed_ is checked first, so an error inside the
    // statement does not also produce a missing-';' error.
    auto finish = [&](StatementNode node) -> StmtId {
        if (failed_ || !expect(TokenKind::Semicolon, "';'")) return kNoStmt;
        return add_stmt(std::move(node), Span{start, prev_end_});
    };
    switch (t.kind) {
    case TokenKind::Semicolon:
        advance();
        return add_stmt(EmptyStmt{}, span_of(t));
    case TokenKind::KwReturn: {
        advance();
        ExprId value = kNoExpr;
        // `return;` leaves value as kNoExpr.
        if (!at(TokenKind::Semicolon)) value = parse_expression();
        return finish(ReturnStmt{value});
    }
    case TokenKind::KwBreak:
        advance();
        // parse_continuing handles `break if` itself before it calls parse_statement, so reaching
        // this point means the `break if` is misplaced. The error span covers both keywords.
        if (at(TokenKind::KwIf)) {
            fail(Span{start, cur().end}, "'break if' is only allowed as the last statement of a 'continuing' block",
                 "misplaced 'break if'");
            return kNoStmt;
        }
        return finish(BreakStmt{});
    case TokenKind::KwContinue:
        advance();
        return finish(ContinueStmt{});
    case TokenKind::KwDiscard:
        advance();
        return finish(DiscardStmt{});
    case TokenKind::KwConstAssert: {
        advance();
        const ExprId cond = parse_expression();
        return finish(ConstAssertStmt{cond});
    }
    case TokenKind::KwVar:
    case TokenKind::KwLet:
    case TokenKind::KwConst: {
        StmtId decl = parse_local_declaration();
        if (failed_) return kNoStmt;
        const Statement decl_stmt = tree_.stmt(decl);
        const auto* var = std::get_if<VarStmt>(&decl_stmt.node);
        // A `var` without an initializer could still have taken '=', so the message asks for "'='
        // or ';'". let and const always parse an initializer, so only ';' is expected for them.
        const bool may_initialize = var != nullptr && !is_set(var->decl.initializer);
        if (!expect(TokenKind::Semicolon, may_initialize ? "'=' or ';'" : "';'")) return kNoStmt;
        // The declaration's span ended before ';'; it is widened to include the ';'.
        tree_.statements.set_end(decl, prev_end_);
        return decl;
    }
    default:
        break;
    }
    // This is tested before attributes are parsed, so an attribute in front of an assignment or
    // call falls to the attribute branch below and is rejected there.
    if (starts_updating_or_call(t.kind)) {
        StmtId s = parse_updating_or_call();
        if (failed_ || !expect(TokenKind::Semicolon, "';'")) return kNoStmt;
        tree_.statements.set_end(s, prev_end_);
        return s;
    }
    // Statements that may carry attributes.
    const ListRange<Attribute> attrs = parse_attributes();
    // `start` was taken before the attributes, so the spans of if, switch, loop, for, while and
    // block statements include their attributes.
    if (failed_) return kNoStmt;
    switch (kind()) {
    case TokenKind::KwIf: return parse_if(attrs, start);
    case TokenKind::KwSwitch: return parse_switch(attrs, start);
    case TokenKind::KwLoop: return parse_loop(attrs, start);
    case TokenKind::KwFor: return parse_for(attrs, start);
    case TokenKind::KwWhile: return parse_while(attrs, start);
    case TokenKind::BraceLeft: return parse_block(attrs, start);
    default:
        if (!attrs.empty()) {
            fail_expected("'if', 'switch', 'loop', 'for', 'while' or '{' after attributes");
        } else if (t.kind == TokenKind::KwOverride) {
            fail(span_of(t), "expected statement, found 'override'", "not allowed in a function",
                 "'override' declarations are only allowed at module scope");
        } else {
            fail_expected("statement or '}'");
        }
        return kNoStmt;
    }
}

StmtId Parser::parse_compound_statement() {
    // The start is taken before the attributes, so the block's span covers them.
    const std::uint32_t start = cur().start;
    const ListRange<Attribute> attrs = parse_attributes();
    if (failed_) return kNoStmt;
    if (!at(TokenKind::BraceLeft)) {
        fail_expected("'{'");
        return kNoStmt;
    }
    return parse_block(attrs, start);
}

StmtId Parser::parse_block(ListRange<Attribute> attributes, std::uint32_t start) {
    // Each block adds one nesting level, which bounds how deeply braces may recurse.
    NestingGuard guard(*this, Nesting::Block, span_of(cur()));
    if (!guard.ok) return kNoStmt;
    advance();  // '{'
    const std::size_t base = stmt_scratch_.size();
    while (!at(TokenKind::BraceRight) && !failed_) {
        // End of input inside a block asks for '}' instead of letting parse_statement report
        // "statement or '}'".
        if (at(TokenKind::EndOfFile)) {
            fail_expected("'}'");
            break;
        }
        const StmtId s = parse_statement();
        if (failed_) break;
        stmt_scratch_.push_back(s);
    }
    // On failure, the statements pushed since base are dropped, so an enclosing list on the same
    // scratch stack is left as it was.
    if (failed_) {
        stmt_scratch_.resize(base);
        return kNoStmt;
    }
    advance();  // '}'
    const ListRange<StmtId> stmts = flush(stmt_scratch_, base, tree_.stmt_lists);
    return add_stmt(CompoundStmt{attributes, stmts}, Span{start, prev_end_});
}

StmtId Parser::parse_if(ListRange<Attribute> attributes, std::uint32_t start) {
    advance();  // 'if'
    IfStmt s;
    s.attributes = attributes;
    // The condition needs no parentheses. `if (a) {}` simply parses a parenthesized expression.
    s.condition = parse_expression();
    if (failed_) return kNoStmt;
    s.body = parse_compound_statement();
    if (failed_) return kNoStmt;
    if (accept(TokenKind::KwElse)) {
        if (at(TokenKind::KwIf)) {
            // Each `else if` nests one level deeper in the tree.
            NestingGuard guard(*this, Nesting::Block, span_of(cur()));
            if (!guard.ok) return kNoStmt;
            // The nested if has no attributes, and its span starts at 'if', not at 'else'.
            s.else_branch = parse_if({}, cur().start);
        } else {
            s.else_branch = parse_compound_statement();
        }
        if (failed_) return kNoStmt;
    }
    return add_stmt(s, Span{start, prev_end_});
}

StmtId Parser::parse_switch(ListRange<Attribute> attributes, std::uint32_t start) {
    advance();  // 'switch'
    SwitchStmt s;
    s.attributes = attributes;
    s.selector = parse_expression();
    if (failed_) return kNoStmt;
    s.body_attributes = parse_attributes();
    if (failed_) return kNoStmt;
    const std::uint32_t body_start = cur().start;
    if (!expect(TokenKind::BraceLeft, "'{'")) return kNoStmt;
    const std::size_t base = clause_scratch_.size();
    // The `||` forces at least one pass, so `switch x {}` reports "'case' or 'default'".
    while (!at(TokenKind::BraceRight) || clause_scratch_.size() == base) {
        SwitchClause clause;
        const std::uint32_t clause_start = cur().start;
        if (accept(TokenKind::KwDefault)) {
            clause.is_default_clause = true;
        } else if (accept(TokenKind::KwCase)) {
            const std::size_t sel_base = selector_scratch_.size();
            while (true) {
                CaseSelector sel;
                const Token st = cur();
                // `default` may appear as one selector among expressions, as in `case 1,
                // default:`. Its span is that of the keyword.
                if (accept(TokenKind::KwDefault)) {
                    sel.span = span_of(st);
                } else {
                    sel.expr = parse_expression();
                    if (failed_) break;
                    sel.span = span_of(sel.expr);
                }
                selector_scratch_.push_back(sel);
                if (!accept(TokenKind::Comma)) break;
                // A trailing comma is accepted when the list is followed by ':', '{' or '@', which
                // starts the clause's body attributes.
                if (at(TokenKind::Colon) || at(TokenKind::BraceLeft) || at(TokenKind::At)) break;
            }
            if (failed_) {
                selector_scratch_.resize(sel_base);
                break;
            }
            clause.selectors = flush(selector_scratch_, sel_base, tree_.case_selectors);
        } else {
            fail_expected(clause_scratch_.size() == base ? "'case' or 'default'" : "'case', 'default' or '}'");
            break;
        }
        // The ':' after a clause header is optional.
        accept(TokenKind::Colon);
        clause.body = parse_compound_statement();
        if (failed_) break;
        clause.span = Span{clause_start, prev_end_};
        clause_scratch_.push_back(clause);
    }
    if (failed_) {
        // Drops the clauses already gathered for this switch so they do not stay on the shared
        // scratch stack.
        clause_scratch_.resize(base);
        return kNoStmt;
    }
    advance();  // '}'
    s.clauses = flush(clause_scratch_, base, tree_.switch_clauses);
    // body_start marks the token after the body attributes, which must be '{'.
    s.body_start = body_start;
    return add_stmt(s, Span{start, prev_end_});
}

StmtId Parser::parse_loop(ListRange<Attribute> attributes, std::uint32_t start) {
    advance();  // 'loop'
    LoopStmt s;
    s.attributes = attributes;
    // body_start is taken before the body attributes, so the body block's span covers them.
    const std::uint32_t body_start = cur().start;
    const ListRange<Attribute> body_attrs = parse_attributes();
    if (failed_) return kNoStmt;
    NestingGuard guard(*this, Nesting::Block, span_of(cur()));
    if (!guard.ok || !expect(TokenKind::BraceLeft, "'{'")) return kNoStmt;
    const std::size_t base = stmt_scratch_.size();
    while (!at(TokenKind::BraceRight) && !failed_) {
        if (at(TokenKind::EndOfFile)) {
            fail_expected("'}'");
            break;
        }
        // The continuing block must come last: after it only '}' may follow, so `loop { continuing
        // {} x = 1; }` is rejected.
        if (at(TokenKind::KwContinuing)) {
            // The continuing block is stored apart from the body's statement list.
            s.continuing = parse_continuing();
            if (!failed_ && !at(TokenKind::BraceRight)) {
                fail(span_of(cur()), fmt::format("expected '}}', found {}", found_text(cur())), "expected '}'",
                     "the 'continuing' block must be the last statement of a loop");
            }
            break;
        }
        const StmtId st = parse_statement();
        if (failed_) break;
        stmt_scratch_.push_back(st);
    }
    if (failed_) {
        stmt_scratch_.resize(base);
        return kNoStmt;
    }
    advance();  // '}'
    const ListRange<StmtId> stmts = flush(stmt_scratch_, base, tree_.stmt_lists);
    // The body becomes a CompoundStmt of its own, spanning from its attributes to '}'. The loop
    // statement spans from `start` to the same '}'.
    s.body = add_stmt(CompoundStmt{body_attrs, stmts}, Span{body_start, prev_end_});
    return add_stmt(s, Span{start, prev_end_});
}

StmtId Parser::parse_continuing() {
    const std::uint32_t start = cur().start;
    advance();  // 'continuing'
    const std::uint32_t body_start = cur().start;
    const ListRange<Attribute> attrs = parse_attributes();
    if (failed_) return kNoStmt;
    NestingGuard guard(*this, Nesting::Block, span_of(cur()));
    if (!guard.ok || !expect(TokenKind::BraceLeft, "'{'")) return kNoStmt;
    const std::size_t base = stmt_scratch_.size();
    while (!at(TokenKind::BraceRight) && !failed_) {
        if (at(TokenKind::EndOfFile)) {
            fail_expected("'}'");
            break;
        }
        // `break if` is detected by looking one token ahead, so a plain `break;` still goes to
        // parse_statement.
        if (at(TokenKind::KwBreak) && peek(1).kind == TokenKind::KwIf) {
            const std::uint32_t bstart = cur().start;
            advance();
            advance();
            const ExprId cond = parse_expression();
            if (failed_ || !expect(TokenKind::Semicolon, "';'")) break;
            // `break if` is appended as the final statement of the continuing body. Any token
            // after it other than '}' is reported, and the failure discards the whole list.
            stmt_scratch_.push_back(add_stmt(BreakIfStmt{cond}, Span{bstart, prev_end_}));
            if (!at(TokenKind::BraceRight)) {
                fail(Span{bstart, prev_end_},
                     fmt::format("'break if' must be the last statement of a 'continuing' block, but {} follows it",
                                 found_text(cur())),
                     "not the last statement");
            }
            break;
        }
        const StmtId st = parse_statement();
        if (failed_) break;
        stmt_scratch_.push_back(st);
    }
    if (failed_) {
        stmt_scratch_.resize(base);
        return kNoStmt;
    }
    advance();  // '}'
    const ListRange<StmtId> stmts = flush(stmt_scratch_, base, tree_.stmt_lists);
    // The body spans from its attributes to '}', while the ContinuingStmt spans from the
    // 'continuing' keyword.
    const StmtId body = add_stmt(CompoundStmt{attrs, stmts}, Span{body_start, prev_end_});
    return add_stmt(ContinuingStmt{body}, Span{start, prev_end_});
}

StmtId Parser::parse_for(ListRange<Attribute> attributes, std::uint32_t start) {
    advance();  // 'for'
    ForStmt s;
    s.attributes = attributes;
    if (!expect(TokenKind::ParenLeft, "'('")) return kNoStmt;
    // All three clauses are optional: `for (;;) {}` parses with no init, condition or update.
    if (!at(TokenKind::Semicolon)) {
        if (at(TokenKind::KwVar) || at(TokenKind::KwLet) || at(TokenKind::KwConst)) {
            // Neither form consumes ';'; the expect that follows takes it.
            s.init = parse_local_declaration();
        } else if (starts_updating_or_call(kind())) {
            s.init = parse_updating_or_call();
        } else {
            fail_expected("';' or a 'for' initializer");
        }
        if (failed_) return kNoStmt;
    }
    if (!expect(TokenKind::Semicolon, "';'")) return kNoStmt;
    if (!at(TokenKind::Semicolon)) {
        s.condition = parse_expression();
        if (failed_) return kNoStmt;
    }
    if (!expect(TokenKind::Semicolon, "';'")) return kNoStmt;
    if (!at(TokenKind::ParenRight)) {
        // The update must be an assignment, increment, decrement or call. A declaration is
        // rejected here.
        if (!starts_updating_or_call(kind())) {
            fail_expected("')' or a 'for' update statement");
            return kNoStmt;
        }
        s.update = parse_updating_or_call();
        if (failed_) return kNoStmt;
    }
    if (!expect(TokenKind::ParenRight, "')'")) return kNoStmt;
    s.body = parse_compound_statement();
    if (failed_) return kNoStmt;
    return add_stmt(s, Span{start, prev_end_});
}

StmtId Parser::parse_while(ListRange<Attribute> attributes, std::uint32_t start) {
    advance();  // 'while'
    WhileStmt s;
    s.attributes = attributes;
    // Like parse_if, the condition needs no parentheses, and there is no else branch.
    s.condition = parse_expression();
    if (failed_) return kNoStmt;
    s.body = parse_compound_statement();
    if (failed_) return kNoStmt;
    return add_stmt(s, Span{start, prev_end_});
}

StmtId Parser::parse_updating_or_call() {
    const std::uint32_t start = cur().start;
    // `_ = expr` evaluates a value and discards it. '_' must be followed by '='.
    if (accept(TokenKind::Underscore)) {
        if (!expect(TokenKind::Equal, "'='")) return kNoStmt;
        const ExprId value = parse_expression();
        if (failed_) return kNoStmt;
        return add_stmt(PhonyAssignStmt{value}, Span{start, prev_end_});
    }
    const ExprId lhs = parse_lhs_expression();
    if (failed_) return kNoStmt;
    // `x++` and `x--` on a left-hand expression. After an lhs, '--' is read as a decrement, not a
    // subtraction.
    if (at(TokenKind::PlusPlus) || at(TokenKind::MinusMinus)) {
        const bool inc = at(TokenKind::PlusPlus);
        advance();
        return add_stmt(IncDecStmt{inc, lhs}, Span{start, prev_end_});
    }
    AssignStmt a;
    a.lhs = lhs;
    if (accept(TokenKind::Equal)) {
        a.compound = false;
    } else if (compound_assign_op(kind(), a.op)) {
        a.compound = true;
        advance();
    } else if (std::holds_alternative<CallExpr>(tree_.expr(lhs).node)) {
        return add_stmt(CallStmt{lhs}, Span{start, prev_end_});
    } else {
        fail_expected("'=', '++', '--' or a compound assignment");
        return kNoStmt;
    }
    // For a plain '=', a.op is left unset, and a.compound tells the two cases apart.
    a.rhs = parse_expression();
    if (failed_) return kNoStmt;
    // The span ends at the right-hand side; parse_statement widens it over the ';'.
    return add_stmt(a, Span{start, prev_end_});
}

StmtId Parser::parse_local_declaration() {
    const std::uint32_t start = cur().start;
    // Callers enter only on var, let or const, so any token that is not 'var' or 'let' is taken as
    // const.
    if (at(TokenKind::KwVar)) {
        VarStmt s;
        if (!parse_var_decl(s.decl)) return kNoStmt;
        if (accept(TokenKind::Equal)) {
            s.decl.initializer = parse_expression();
            if (failed_) return kNoStmt;
        }
        return add_stmt(s, Span{start, prev_end_});
    }
    ValueStmt s;
    s.decl.kind = at(TokenKind::KwLet) ? ValueKind::Let : ValueKind::Const;
    advance();
    // Local let and const must have an initializer.
    if (!parse_value_decl(s.decl, true)) return kNoStmt;
    return add_stmt(s, Span{start, prev_end_});
}

bool Parser::parse_var_decl(VarDecl& out) {
    advance();  // 'var'
    // A list such as `var<function>` is parsed with parse_template_list into a temporary
    // TemplatedIdent, and only its argument range is kept.
    if (at(TokenKind::TemplateArgsStart)) {
        TemplatedIdent list;
        if (!parse_template_list(list)) return false;
        out.template_args = list.template_args;
    }
    if (!parse_ident(out.name, "variable name")) return false;
    // The type is optional: `var x = 1;` infers it from the initializer.
    if (accept(TokenKind::Colon)) {
        out.type = parse_type_specifier();
        if (failed_) return false;
    }
    return true;
}

bool Parser::parse_value_decl(ValueDecl& out, bool initializer_required) {
    if (!parse_ident(out.name, "name")) return false;
    if (accept(TokenKind::Colon)) {
        out.type = parse_type_specifier();
        if (failed_) return false;
    }
    if (initializer_required) {
        // `let x: i32;` fails here, with a note that the declaration needs an initializer.
        if (!at(TokenKind::Equal)) {
            const char* what = out.kind == ValueKind::Let ? "'let'" : "'const'";
            fail(span_of(cur()), fmt::format("expected '=', found {}", found_text(cur())), "expected '='",
                 fmt::format("a {} declaration needs an initializer", what));
            return false;
        }
        advance();
        out.initializer = parse_expression();
    } else if (accept(TokenKind::Equal)) {
        out.initializer = parse_expression();
    }
    // The result of the initializer's parse is checked only through failed_, here at the end.
    return !failed_;
}

}  // namespace trovik::wgsl::detail
