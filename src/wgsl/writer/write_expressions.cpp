/*
 * Writes expressions and templated identifiers recursively, in source token order, through the
 * shared LayoutPrinter. Literals are copied verbatim from their source spans. Where a node's first
 * token is its own, it is written with out_.token at the expression's start offset, so comments
 * before the expression land ahead of it. The spacing is fixed: spaces around binary operators and
 * after commas, and none inside brackets or after unary operators.
 */
#include <type_traits>

#include "wgsl/writer/syntax_writer.h"

namespace trovik::wgsl::writer {
namespace {

std::string_view unary_text(UnaryOp op) {
    switch (op) {
        case UnaryOp::Negate: return "-";
        case UnaryOp::Not: return "!";
        case UnaryOp::Complement: return "~";
        case UnaryOp::Deref: return "*";
        case UnaryOp::AddressOf: return "&";
    }
    // Reached only for a value outside the listed enumerators; the same holds for binary_text.
    return "?";
}

}  // namespace

std::string_view binary_text(BinaryOp op) {
    switch (op) {
        case BinaryOp::Mul: return "*";
        case BinaryOp::Div: return "/";
        case BinaryOp::Mod: return "%";
        case BinaryOp::Add: return "+";
        case BinaryOp::Sub: return "-";
        case BinaryOp::ShiftLeft: return "<<";
        case BinaryOp::ShiftRight: return ">>";
        case BinaryOp::Less: return "<";
        case BinaryOp::Greater: return ">";
        case BinaryOp::LessEqual: return "<=";
        case BinaryOp::GreaterEqual: return ">=";
        case BinaryOp::Equal: return "==";
        case BinaryOp::NotEqual: return "!=";
        case BinaryOp::LogicalAnd: return "&&";
        case BinaryOp::LogicalOr: return "||";
        case BinaryOp::BitAnd: return "&";
        case BinaryOp::BitOr: return "|";
        case BinaryOp::BitXor: return "^";
    }
    return "?";
}

void SyntaxWriter::write_expression(ExprId id) {
    const Expression& expression = tree_.expr(id);
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, LiteralExpr>) {
                // The literal's source text is written unchanged, so its suffix and base stay as
                // typed.
                out_.token(expression.span.start, tree_.text(expression.span));
            } else if constexpr (std::is_same_v<T, IdentExpr>) {
                write_templated(node.ident);
            } else if constexpr (std::is_same_v<T, CallExpr>) {
                write_templated(node.callee);
                out_.next("(");
                write_list(tree_.list(node.args));
                out_.next(")");
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                // Parentheses are kept exactly where the user wrote them; none are added or
                // removed.
                out_.token(expression.span.start, "(");
                write_expression(node.inner);
                out_.next(")");
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                out_.token(expression.span.start, unary_text(node.op));
                // `- -x` and `& &x` must not fuse into `--` and `&&`.
                const Expression operand = tree_.expr(node.operand);
                // Only a directly nested Negate or AddressOf gets the space. `-(-x)` has a paren
                // operand, and `!!x` and `~~x` stay fused.
                if (const auto* inner = std::get_if<UnaryExpr>(&operand.node);
                    inner && inner->op == node.op && (node.op == UnaryOp::Negate || node.op == UnaryOp::AddressOf)) {
                    out_.space();
                }
                write_expression(node.operand);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                write_expression(node.lhs);
                out_.space();
                // The operator is looked for in the source after the left operand, so a comment
                // between the operand and the operator keeps its place.
                out_.next(binary_text(node.op));
                out_.space();
                write_expression(node.rhs);
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                write_expression(node.base);
                out_.next("[");
                write_expression(node.index);
                out_.next("]");
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                write_expression(node.base);
                out_.next(".");
                write_ident(node.member);
            }
        },
        expression.node);
}

void SyntaxWriter::write_templated(TemplatedIdentId id) {
    const TemplatedIdent& ident = tree_.ident(id);
    write_ident(ident.name);
    // The template list follows the name with no space, and its arguments are joined by
    // write_list, as in `array<f32, 4>`.
    if (!ident.has_template_list()) return;
    out_.next("<");
    write_list(tree_.list(ident.template_args));
    out_.next(">");
}

void SyntaxWriter::write_list(std::span<const ExprId> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Commas go only between items. A trailing source comma is dropped by the caller's closing
        // next, so `vec3(1, 2, 3,)` becomes `vec3(1, 2, 3)`.
        if (i > 0) {
            out_.next(",");
            out_.space();
        }
        write_expression(items[i]);
    }
}

}  // namespace trovik::wgsl::writer
