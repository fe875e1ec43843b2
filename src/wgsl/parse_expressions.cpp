// Expressions: operator precedence, the operator-mixing restrictions,
// template-elaborated identifiers, calls, member access and indexing.

#include <algorithm>

#include <fmt/format.h>

#include "wgsl/parser_impl.h"

namespace trovik::wgsl::detail {
namespace {

// Reports whether the token spells a binary operator, and writes `op` only when it does. '--' maps
// to Sub because, between two operands, parse_shift_rest reads it as a minus followed by a
// negation.
bool binary_op_of(TokenKind k, BinaryOp& op) {
    switch (k) {
    case TokenKind::Star: op = BinaryOp::Mul; return true;
    case TokenKind::Slash: op = BinaryOp::Div; return true;
    case TokenKind::Percent: op = BinaryOp::Mod; return true;
    case TokenKind::Plus: op = BinaryOp::Add; return true;
    case TokenKind::Minus:
    case TokenKind::MinusMinus: op = BinaryOp::Sub; return true;
    case TokenKind::ShiftLeft: op = BinaryOp::ShiftLeft; return true;
    case TokenKind::ShiftRight: op = BinaryOp::ShiftRight; return true;
    case TokenKind::Less: op = BinaryOp::Less; return true;
    case TokenKind::Greater: op = BinaryOp::Greater; return true;
    case TokenKind::LessEqual: op = BinaryOp::LessEqual; return true;
    case TokenKind::GreaterEqual: op = BinaryOp::GreaterEqual; return true;
    case TokenKind::EqualEqual: op = BinaryOp::Equal; return true;
    case TokenKind::NotEqual: op = BinaryOp::NotEqual; return true;
    case TokenKind::AndAnd: op = BinaryOp::LogicalAnd; return true;
    case TokenKind::OrOr: op = BinaryOp::LogicalOr; return true;
    case TokenKind::And: op = BinaryOp::BitAnd; return true;
    case TokenKind::Or: op = BinaryOp::BitOr; return true;
    case TokenKind::Xor: op = BinaryOp::BitXor; return true;
    default: return false;
    }
}

// True for every token that binary_op_of maps. reject_mixing uses it to test whether another
// operator follows a finished chain.
bool is_binary_op(TokenKind k) {
    BinaryOp op;
    return binary_op_of(k, op);
}

// These are the six relational tokens. parse_relational_rest allows one of them per expression and
// reports a second one as a chained comparison.
bool is_comparison(TokenKind k) {
    return k == TokenKind::Less || k == TokenKind::Greater || k == TokenKind::LessEqual ||
           k == TokenKind::GreaterEqual || k == TokenKind::EqualEqual || k == TokenKind::NotEqual;
}
bool is_multiplicative(TokenKind k) {
    return k == TokenKind::Star || k == TokenKind::Slash || k == TokenKind::Percent;
}
// '--' counts as additive, so `a--b` continues an additive chain as `a - (-b)`.
bool is_additive(TokenKind k) {
    return k == TokenKind::Plus || k == TokenKind::Minus || k == TokenKind::MinusMinus;
}
bool is_shift(TokenKind k) { return k == TokenKind::ShiftLeft || k == TokenKind::ShiftRight; }

// The operator's spelling for messages ('--' used as an operator is '-').
std::string_view op_spelling(TokenKind k) {
    return k == TokenKind::MinusMinus ? std::string_view("'-'") : token_kind_name(k);
}

}  // namespace

// The span runs from the start of lhs to the end of rhs. The depth is one more than the deeper
// operand, so operands of depth 1 and 3 give 4. Once the parser has failed, nothing is added and
// kNoExpr is returned.
ExprId Parser::make_binary(BinaryOp op, ExprId lhs, ExprId rhs) {
    if (failed_) return kNoExpr;
    const Span span{span_of(lhs).start, span_of(rhs).end};
    return add_expr(BinaryExpr{op, lhs, rhs}, span, std::max(depth_of(lhs), depth_of(rhs)) + 1);
}

// Runs when an operator chain has ended and reports an error only if the current token is still a
// binary operator, so a chain ended by ')' or ';' passes. Two comparisons get the
// chained-comparison message and hint. Any other pair, e.g. '&' after '+', gets the generic mixing
// message naming both operators.
void Parser::reject_mixing(TokenKind previous_op) {
    if (failed_ || !is_binary_op(kind())) return;
    if (is_comparison(previous_op) && is_comparison(kind())) {
        fail(span_of(cur()), fmt::format("chained comparison: {} cannot follow {} without parentheses",
                                         op_spelling(kind()), op_spelling(previous_op)),
             "add parentheses", "write `(a < b) && (b < c)` or parenthesize one comparison");
        return;
    }
    fail(span_of(cur()),
         fmt::format("mixing {} and {} requires parentheses", op_spelling(previous_op), op_spelling(kind())),
         "add parentheses to show the order");
}

// expression: a bitwise chain of one operator (`a & b & c`), or a
// relational expression, optionally chained with one of `&&` / `||`.
ExprId Parser::parse_expression() {
    // The first operand decides the form: if a bitwise operator follows it directly, the whole
    // expression must be a chain of that one operator.
    ExprId lhs = parse_unary();
    if (failed_) return kNoExpr;
    const TokenKind k = kind();
    if (k == TokenKind::And || k == TokenKind::Or || k == TokenKind::Xor) {
        BinaryOp op;
        binary_op_of(k, op);
        // The chain nests to the left, so `a & b & c` becomes BitAnd(BitAnd(a, b), c). The
        // operands are unary expressions only, so `a & b + c` stops at '+' and reject_mixing
        // reports it.
        while (at(k)) {
            advance();
            const ExprId rhs = parse_unary();
            lhs = make_binary(op, lhs, rhs);
            if (failed_) return kNoExpr;
        }
        // Ends the bitwise chain. A different bitwise operator, as in `a & b | c`, or any other
        // binary operator after it is an error.
        reject_mixing(k);
        return failed_ ? kNoExpr : lhs;
    }
    // Otherwise the first operand continues into the shift or arithmetic part and at most one
    // comparison, e.g. `a + b < c`.
    lhs = parse_relational_rest(lhs);
    if (failed_) return kNoExpr;
    const TokenKind logical = kind();
    if (logical == TokenKind::AndAnd || logical == TokenKind::OrOr) {
        const BinaryOp op = logical == TokenKind::AndAnd ? BinaryOp::LogicalAnd : BinaryOp::LogicalOr;
        // Each operand of the logical chain is a full relational expression, so `a < b && c < d`
        // gives LogicalAnd(Less(a, b), Less(c, d)). Only the operator that opened the chain may
        // repeat, so `a && b || c` stops at '||' and reject_mixing rejects it.
        while (at(logical)) {
            advance();
            ExprId rhs = parse_unary();
            if (failed_) return kNoExpr;
            rhs = parse_relational_rest(rhs);
            lhs = make_binary(op, lhs, rhs);
            if (failed_) return kNoExpr;
        }
        reject_mixing(logical);
    } else if (k == TokenKind::And || k == TokenKind::Or || k == TokenKind::Xor ||
               kind() == TokenKind::And || kind() == TokenKind::Or || kind() == TokenKind::Xor) {
        // `a + b & c`, `a < b | c`: find the operator that came before.
        const Expression e = tree_.expr(lhs);
        // Reached by `a + b & c` or `a < b | c`. The top node of lhs is the last operator applied,
        // and it is mapped back to its token so the message can name it, e.g. "mixing '+' and
        // '&'". Operators without a case leave the default '+'.
        TokenKind previous = TokenKind::Plus;
        if (const auto* b = std::get_if<BinaryExpr>(&e.node)) {
            switch (b->op) {
            case BinaryOp::Mul: previous = TokenKind::Star; break;
            case BinaryOp::Div: previous = TokenKind::Slash; break;
            case BinaryOp::Mod: previous = TokenKind::Percent; break;
            case BinaryOp::Add: previous = TokenKind::Plus; break;
            case BinaryOp::Sub: previous = TokenKind::Minus; break;
            case BinaryOp::ShiftLeft: previous = TokenKind::ShiftLeft; break;
            case BinaryOp::ShiftRight: previous = TokenKind::ShiftRight; break;
            case BinaryOp::Less: previous = TokenKind::Less; break;
            case BinaryOp::Greater: previous = TokenKind::Greater; break;
            case BinaryOp::LessEqual: previous = TokenKind::LessEqual; break;
            case BinaryOp::GreaterEqual: previous = TokenKind::GreaterEqual; break;
            case BinaryOp::Equal: previous = TokenKind::EqualEqual; break;
            case BinaryOp::NotEqual: previous = TokenKind::NotEqual; break;
            default: break;
            }
        }
        reject_mixing(previous);
    }
    return failed_ ? kNoExpr : lhs;
}

// After a unary operand: the shift or arithmetic part, then at most one
// comparison.
ExprId Parser::parse_relational_rest(ExprId lhs) {
    // EndOfFile here means that no operator has been seen yet. The same last_op goes to both
    // shift/arithmetic parts, so the right side of a comparison continues the same record.
    TokenKind last_op = TokenKind::EndOfFile;
    lhs = parse_shift_rest(lhs, last_op);
    if (failed_) return kNoExpr;
    if (!is_comparison(kind())) return lhs;
    const TokenKind cmp = kind();
    BinaryOp op;
    binary_op_of(cmp, op);
    advance();
    ExprId rhs = parse_unary();
    if (failed_) return kNoExpr;
    rhs = parse_shift_rest(rhs, last_op);
    lhs = make_binary(op, lhs, rhs);
    if (failed_) return kNoExpr;
    // A second comparison, as in `a < b < c`, triggers the chained-comparison message. Any other
    // trailing operator is left for the caller to judge.
    if (is_comparison(kind())) reject_mixing(cmp);
    return failed_ ? kNoExpr : lhs;
}

// After a unary operand: `<< unary`, `>> unary`, or a chain of
// multiplicative and additive operators.
ExprId Parser::parse_shift_rest(ExprId lhs, TokenKind& last_op) {
    // A shift takes exactly one unary operand on each side. `a << b << c` and `a << b + c` are
    // both reported as mixing with the shift.
    if (is_shift(kind())) {
        const TokenKind shift = kind();
        advance();
        const ExprId rhs = parse_unary();
        lhs = make_binary(shift == TokenKind::ShiftLeft ? BinaryOp::ShiftLeft : BinaryOp::ShiftRight, lhs, rhs);
        if (failed_) return kNoExpr;
        if (is_shift(kind()) || is_multiplicative(kind()) || is_additive(kind())) reject_mixing(shift);
        last_op = shift;
        return failed_ ? kNoExpr : lhs;
    }
    // `--` between operands is a minus followed by a negation: `a--b` is
    // `a - (-b)`.
    auto take_op = [&](BinaryOp& op) {
        // The operator is recorded before it is consumed, so a later shift error can name it. For
        // '--', split_token consumes one '-' as the subtraction and leaves the other for
        // parse_unary to read as a negation.
        last_op = kind();
        binary_op_of(kind(), op);
        if (at(TokenKind::MinusMinus)) {
            split_token(TokenKind::Minus);
        } else {
            advance();
        }
    };
    // Multiplicative operators bind first and group left to right: `a * b / c` is Div(Mul(a, b),
    // c).
    while (is_multiplicative(kind())) {
        BinaryOp op;
        take_op(op);
        const ExprId rhs = parse_unary();
        lhs = make_binary(op, lhs, rhs);
        if (failed_) return kNoExpr;
    }
    // Each additive operand absorbs the multiplicative run that follows it, which gives the
    // precedence: `a + b * c - d` is Sub(Add(a, Mul(b, c)), d).
    while (is_additive(kind())) {
        BinaryOp op;
        take_op(op);
        ExprId rhs = parse_unary();
        if (failed_) return kNoExpr;
        while (is_multiplicative(kind())) {
            BinaryOp mop;
            take_op(mop);
            const ExprId r = parse_unary();
            rhs = make_binary(mop, rhs, r);
            if (failed_) return kNoExpr;
        }
        lhs = make_binary(op, lhs, rhs);
        if (failed_) return kNoExpr;
    }
    // A shift after arithmetic, e.g. `a + b << c`, needs parentheses. The recorded operator names
    // the left side in the message.
    if (is_shift(kind()) && last_op != TokenKind::EndOfFile) reject_mixing(last_op);
    return failed_ ? kNoExpr : lhs;
}

// Every nested expression (in parentheses, brackets, arguments and
// template lists) and every prefix operator passes through here, so this
// guard bounds the recursion of the whole expression parser.
ExprId Parser::parse_unary() {
    NestingGuard guard(*this, Nesting::Expression, span_of(cur()));
    if (!guard.ok) return kNoExpr;
    UnaryOp op;
    Span op_span = span_of(cur());
    // Prefix operators recurse into parse_unary, so `-!x` is Negate(Not(x)). Postfix indexing and
    // member access attach only to the primary, so `-a.b` is Negate(Member(a, b)).
    switch (kind()) {
    case TokenKind::Minus: op = UnaryOp::Negate; advance(); break;
    case TokenKind::Bang: op = UnaryOp::Not; advance(); break;
    case TokenKind::Tilde: op = UnaryOp::Complement; advance(); break;
    case TokenKind::Star: op = UnaryOp::Deref; advance(); break;
    case TokenKind::And: op = UnaryOp::AddressOf; advance(); break;
    // `--x` is `-(-x)` and `&&x` is `&(&x)` in an expression.
    case TokenKind::MinusMinus: op = UnaryOp::Negate; op_span = split_token(TokenKind::Minus); break;
    case TokenKind::AndAnd: op = UnaryOp::AddressOf; op_span = split_token(TokenKind::And); break;
    default: {
        const ExprId primary = parse_primary();
        if (failed_) return kNoExpr;
        return parse_postfix(primary);
    }
    }
    // The operand is parsed recursively. For a split '--' or '&&', the other half is left as the
    // next prefix operator and consumed by this call. The node's span starts at op_span, which
    // split_token supplies for a split token.
    const ExprId operand = parse_unary();
    if (failed_) return kNoExpr;
    return add_expr(UnaryExpr{op, operand}, Span{op_span.start, span_of(operand).end}, depth_of(operand) + 1);
}

ExprId Parser::parse_primary() {
    const Token t = cur();
    switch (t.kind) {
    case TokenKind::IntLiteral:
    case TokenKind::FloatLiteral: {
        advance();
        LiteralExpr lit;
        lit.kind = t.kind == TokenKind::IntLiteral ? LiteralKind::Int : LiteralKind::Float;
        lit.hex = (t.flags & kLiteralHex) != 0;
        // Suffix flags are tested in the order i, u, f, h, and the first one set wins. When no
        // flag is set, the literal keeps the suffix default of LiteralExpr.
        if (t.flags & kLiteralSuffixI) lit.suffix = LiteralSuffix::I;
        else if (t.flags & kLiteralSuffixU) lit.suffix = LiteralSuffix::U;
        else if (t.flags & kLiteralSuffixF) lit.suffix = LiteralSuffix::F;
        else if (t.flags & kLiteralSuffixH) lit.suffix = LiteralSuffix::H;
        return add_expr(lit, span_of(t), 1);
    }
    case TokenKind::KwTrue:
    case TokenKind::KwFalse: {
        advance();
        LiteralExpr lit;
        lit.kind = LiteralKind::Bool;
        lit.bool_value = t.kind == TokenKind::KwTrue;
        return add_expr(lit, span_of(t), 1);
    }
    case TokenKind::Ident: {
        const TemplatedIdentId ident = parse_templated_ident("expression");
        if (failed_) return kNoExpr;
        const TemplatedIdent ti = tree_.ident(ident);
        // The depth starts at 1 and becomes one more than the deepest template argument or call
        // argument, e.g. `f(a + b)`, where the argument has depth 2, gives 3.
        std::uint32_t depth = 1;
        for (ExprId arg : tree_.list(ti.template_args)) depth = std::max(depth, depth_of(arg) + 1);
        if (at(TokenKind::ParenLeft)) {
            ListRange<ExprId> args;
            if (!parse_call_args(args)) return kNoExpr;
            for (ExprId arg : tree_.list(args)) depth = std::max(depth, depth_of(arg) + 1);
            // The call's span runs from the identifier to the closing ')', which prev_end_ holds
            // after parse_call_args.
            return add_expr(CallExpr{ident, args}, Span{t.start, prev_end_}, depth);
        }
        return add_expr(IdentExpr{ident}, ti.span(), depth);
    }
    case TokenKind::ParenLeft: {
        advance();
        // Inside parentheses a full expression starts over, which is how mixed operators must be
        // written: `(a & b) | c`.
        const ExprId inner = parse_expression();
        if (failed_ || !expect(TokenKind::ParenRight, "')'")) return kNoExpr;
        return add_expr(ParenExpr{inner}, Span{t.start, prev_end_}, depth_of(inner) + 1);
    }
    default:
        fail_expected("expression");
        return kNoExpr;
    }
}

ExprId Parser::parse_postfix(ExprId base) {
    // Postfixes stack left to right: `a.b[i]` is Index(Member(a, b), i). The index inside the
    // brackets is a full expression.
    while (!failed_) {
        if (at(TokenKind::BracketLeft)) {
            advance();
            const ExprId index = parse_expression();
            if (failed_ || !expect(TokenKind::BracketRight, "']'")) return kNoExpr;
            base = add_expr(IndexExpr{base, index}, Span{span_of(base).start, prev_end_},
                            std::max(depth_of(base), depth_of(index)) + 1);
        } else if (at(TokenKind::Period)) {
            advance();
            Ident member;
            if (!parse_ident(member, "member name")) return kNoExpr;
            base = add_expr(MemberExpr{base, member}, Span{span_of(base).start, member.span.end}, depth_of(base) + 1);
        } else {
            break;
        }
    }
    return failed_ ? kNoExpr : base;
}

TemplatedIdentId Parser::parse_templated_ident(std::string_view what) {
    TemplatedIdent ti;
    if (!parse_ident(ti.name, what)) return kNoTemplatedIdent;
    // The end defaults to the end of the name; parse_template_list moves it past '>' when a list
    // follows.
    ti.end = ti.name.span.end;
    if (at(TokenKind::TemplateArgsStart) && !parse_template_list(ti)) return kNoTemplatedIdent;
    return add_templated_ident(ti);
}

bool Parser::parse_template_list(TemplatedIdent& out) {
    // Both callers check for the opening template token before calling, so it is consumed without
    // a test.
    advance();  // '<'
    // Arguments collect on expr_scratch_ above base, and flush turns the entries from base upward
    // into one range of tree_.expr_lists.
    const std::size_t base = expr_scratch_.size();
    // An empty list, as in `f<>`, is rejected.
    if (at(TokenKind::TemplateArgsEnd)) {
        fail_expected("template argument");
        return false;
    }
    while (true) {
        const ExprId arg = parse_expression();
        if (failed_) return false;
        expr_scratch_.push_back(arg);
        if (!accept(TokenKind::Comma)) break;
        // A trailing comma before the closing token is accepted: `vec2<f32,>`.
        if (at(TokenKind::TemplateArgsEnd)) break;
    }
    if (!expect(TokenKind::TemplateArgsEnd, "',' or '>'")) return false;
    out.template_args = flush(expr_scratch_, base, tree_.expr_lists);
    out.end = prev_end_;
    return true;
}

bool Parser::parse_call_args(ListRange<ExprId>& out) {
    if (!expect(TokenKind::ParenLeft, "'('")) return false;
    const std::size_t base = expr_scratch_.size();
    // `f()` reads no arguments. The loop checks for ')' again after each comma, so a trailing
    // comma, as in `f(a,)`, is accepted.
    while (!at(TokenKind::ParenRight)) {
        const ExprId arg = parse_expression();
        if (failed_) return false;
        expr_scratch_.push_back(arg);
        if (!accept(TokenKind::Comma)) break;
    }
    // The expected text depends on whether any argument was read: `f(;` asks for "expression or
    // ')'", while `f(a b` asks for "',' or ')'".
    if (!expect(TokenKind::ParenRight, expr_scratch_.size() == base ? "expression or ')'" : "',' or ')'")) {
        return false;
    }
    out = flush(expr_scratch_, base, tree_.expr_lists);
    return true;
}

// lhs_expression: `*` / `&` prefixes, then an identifier, a call or a
// parenthesized lhs, then member accesses and indexing.
ExprId Parser::parse_lhs_expression() {
    NestingGuard guard(*this, Nesting::Expression, span_of(cur()));
    if (!guard.ok) return kNoExpr;
    const Token t = cur();
    // '&&' used as a prefix is split into two '&', so `&&x` yields AddressOf(AddressOf(x)). The
    // prefixes recurse into parse_lhs_expression rather than parse_unary, so the operand must
    // itself be a left-hand form.
    if (t.kind == TokenKind::Star || t.kind == TokenKind::And || t.kind == TokenKind::AndAnd) {
        Span op_span = span_of(t);
        const UnaryOp op = t.kind == TokenKind::Star ? UnaryOp::Deref : UnaryOp::AddressOf;
        if (t.kind == TokenKind::AndAnd) {
            op_span = split_token(TokenKind::And);
        } else {
            advance();
        }
        const ExprId operand = parse_lhs_expression();
        if (failed_) return kNoExpr;
        return add_expr(UnaryExpr{op, operand}, Span{op_span.start, span_of(operand).end}, depth_of(operand) + 1);
    }
    ExprId core = kNoExpr;
    // Parentheses must hold another lhs expression, not an arbitrary expression.
    if (t.kind == TokenKind::ParenLeft) {
        advance();
        const ExprId inner = parse_lhs_expression();
        if (failed_ || !expect(TokenKind::ParenRight, "')'")) return kNoExpr;
        core = add_expr(ParenExpr{inner}, Span{t.start, prev_end_}, depth_of(inner) + 1);
    } else if (t.kind == TokenKind::Ident) {
        const TemplatedIdentId ident = parse_templated_ident("expression");
        if (failed_) return kNoExpr;
        std::uint32_t depth = 1;
        for (ExprId arg : tree_.list(tree_.ident(ident).template_args)) depth = std::max(depth, depth_of(arg) + 1);
        if (at(TokenKind::ParenLeft)) {
            ListRange<ExprId> args;
            if (!parse_call_args(args)) return kNoExpr;
            for (ExprId arg : tree_.list(args)) depth = std::max(depth, depth_of(arg) + 1);
            core = add_expr(CallExpr{ident, args}, Span{t.start, prev_end_}, depth);
        } else if (tree_.ident(ident).has_template_list()) {
            fail_expected("'('");
            return kNoExpr;
        } else {
            core = add_expr(IdentExpr{ident}, tree_.ident(ident).span(), depth);
        }
    } else {
        fail_expected("expression");
        return kNoExpr;
    }
    if (failed_) return kNoExpr;
    // Member access and indexing may follow the core, as in `(*p).x[0]`.
    return parse_postfix(core);
}

}  // namespace trovik::wgsl::detail
