#include "wgsl/expression_table.h"

#include <type_traits>

namespace trovik::wgsl {
namespace {

constexpr std::uint32_t raw(ExprId id) { return static_cast<std::uint32_t>(id); }
constexpr std::uint32_t raw(TemplatedIdentId id) { return static_cast<std::uint32_t>(id); }
constexpr ExprId expr_id(std::uint32_t v) { return static_cast<ExprId>(v); }

constexpr std::uint8_t kLiteralHexFlag = 1;
constexpr std::uint8_t kLiteralTrueFlag = 2;

// Record field `c` of a binary, index or member expression: its operand
// added last (rhs, index, base) is the expression right before it, as the
// parser builds them, so only the other one is kept, inline.
constexpr std::uint8_t kPreviousOperand = 1;
// Record field `a` of a call: the argument count fits in fields `b` and `c`,
// so only the callee and the first argument go to the operand arena.
constexpr std::uint8_t kShortArgumentCount = 1;

template <std::size_t I, class T>
constexpr bool kind_is = std::is_same_v<std::variant_alternative_t<I, ExpressionNode>, T>;
static_assert(kind_is<0, LiteralExpr> && kind_is<1, IdentExpr> && kind_is<2, CallExpr> && kind_is<3, ParenExpr> &&
                  kind_is<4, UnaryExpr> && kind_is<5, BinaryExpr> && kind_is<6, IndexExpr> && kind_is<7, MemberExpr>,
              "the decoder below numbers the kinds in this order");

}  // namespace

ExprId ExpressionTable::add(const ExpressionNode& node, Span span) {
    const auto id = static_cast<ExprId>(records_.size());
    Record r;
    r.span = span;
    r.kind = static_cast<std::uint8_t>(node.index());
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, LiteralExpr>) {
                r.a = static_cast<std::uint8_t>(n.kind);
                r.b = static_cast<std::uint8_t>(n.suffix);
                r.c = static_cast<std::uint8_t>((n.hex ? kLiteralHexFlag : 0) | (n.bool_value ? kLiteralTrueFlag : 0));
            } else if constexpr (std::is_same_v<T, IdentExpr>) {
                r.ref = raw(n.ident);
            } else if constexpr (std::is_same_v<T, CallExpr>) {
                r.ref = push_operands(raw(n.callee), n.args.first);
                if (n.args.count <= 0xffff) {
                    r.a = kShortArgumentCount;
                    r.b = static_cast<std::uint8_t>(n.args.count);
                    r.c = static_cast<std::uint8_t>(n.args.count >> 8);
                } else {
                    operands_.push_back(n.args.count);
                }
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                r.ref = raw(n.inner);
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                r.a = static_cast<std::uint8_t>(n.op);
                r.ref = raw(n.operand);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                r.a = static_cast<std::uint8_t>(n.op);
                if (raw(n.rhs) + 1 == raw(id)) {
                    r.c = kPreviousOperand;
                    r.ref = raw(n.lhs);
                } else {
                    r.ref = push_operands(raw(n.lhs), raw(n.rhs));
                }
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                if (raw(n.index) + 1 == raw(id)) {
                    r.c = kPreviousOperand;
                    r.ref = raw(n.base);
                } else {
                    r.ref = push_operands(raw(n.base), raw(n.index));
                }
            } else if constexpr (std::is_same_v<T, MemberExpr>) {
                if (raw(n.base) + 1 == raw(id)) {
                    r.c = kPreviousOperand;
                    r.ref = n.member.span.start;
                } else {
                    r.ref = push_operands(raw(n.base), n.member.span.start);
                }
            }
        },
        node);
    records_.push_back(r);
    return id;
}

Expression ExpressionTable::operator[](ExprId id) const {
    const Record& r = records_[raw(id)];
    // Passes over the tree read a function's records in tree order, which
    // wanders back and forth over a short stretch of ids that creeps
    // forward: too irregular for the hardware to stream, and in a large
    // module long out of cache. Asking for the records a little further on
    // has them arrive before they are read.
    if (raw(id) + kReadAhead < records_.size()) __builtin_prefetch(&records_[raw(id) + kReadAhead]);
    auto w = [&](std::uint32_t k) { return operands_[r.ref + k]; };
    const bool previous = (r.c & kPreviousOperand) != 0;
    const ExprId before = expr_id(raw(id) - 1);
    switch (r.kind) {
    case 0:
        return Expression{LiteralExpr{static_cast<LiteralKind>(r.a), static_cast<LiteralSuffix>(r.b),
                                      (r.c & kLiteralHexFlag) != 0, (r.c & kLiteralTrueFlag) != 0},
                          r.span};
    case 1: return Expression{IdentExpr{static_cast<TemplatedIdentId>(r.ref)}, r.span};
    case 2: {
        const std::uint32_t count =
            r.a == kShortArgumentCount ? static_cast<std::uint32_t>(r.b | (r.c << 8)) : w(2);
        return Expression{CallExpr{static_cast<TemplatedIdentId>(w(0)), ListRange<ExprId>{w(1), count}}, r.span};
    }
    case 3: return Expression{ParenExpr{expr_id(r.ref)}, r.span};
    case 4: return Expression{UnaryExpr{static_cast<UnaryOp>(r.a), expr_id(r.ref)}, r.span};
    case 5:
        if (previous) return Expression{BinaryExpr{static_cast<BinaryOp>(r.a), expr_id(r.ref), before}, r.span};
        return Expression{BinaryExpr{static_cast<BinaryOp>(r.a), expr_id(w(0)), expr_id(w(1))}, r.span};
    case 6:
        if (previous) return Expression{IndexExpr{expr_id(r.ref), before}, r.span};
        return Expression{IndexExpr{expr_id(w(0)), expr_id(w(1))}, r.span};
    default:
        if (previous) return Expression{MemberExpr{before, Ident{Span{r.ref, r.span.end}}}, r.span};
        return Expression{MemberExpr{expr_id(w(0)), Ident{Span{w(1), r.span.end}}}, r.span};
    }
}

}  // namespace trovik::wgsl
