#pragma once
// The expressions of the syntax tree as readers see them: one variant node
// per expression, with its span.

#include <cstdint>
#include <variant>

#include "wgsl/syntax_ids.h"

namespace trovik::wgsl {

enum class LiteralKind : std::uint8_t { Bool, Int, Float };
// The literal's suffix: none (abstract), `i`, `u`, `f` or `h`.
enum class LiteralSuffix : std::uint8_t { None, I, U, F, H };

// A literal; its spelling (tree.text(span), including any suffix) is kept
// for the resolver, which computes the value and checks its range.
struct LiteralExpr {
    LiteralKind kind = LiteralKind::Int;
    LiteralSuffix suffix = LiteralSuffix::None;
    bool hex = false;          // `0x`/`0X` spelling
    bool bool_value = false;   // for LiteralKind::Bool
};

// A bare (possibly templated) identifier used as a value or type: `x`,
// `vec3<f32>` as a template argument, `read_write` as an enumerant.
struct IdentExpr {
    TemplatedIdentId ident = kNoTemplatedIdent;
};

// `callee(args...)`: function calls, built-in calls, value constructors
// (`vec3<f32>(...)`, `array<i32, 2>(...)`, `S(...)`).
struct CallExpr {
    TemplatedIdentId callee = kNoTemplatedIdent;
    ListRange<ExprId> args;
};

// `( inner )`, kept so that writers and the operator-mixing rule see it.
struct ParenExpr {
    ExprId inner = kNoExpr;
};

enum class UnaryOp : std::uint8_t {
    Negate,      // -
    Not,         // !
    Complement,  // ~
    Deref,       // *
    AddressOf,   // &
};

struct UnaryExpr {
    UnaryOp op = UnaryOp::Negate;
    ExprId operand = kNoExpr;
};

enum class BinaryOp : std::uint8_t {
    Mul, Div, Mod,
    Add, Sub,
    ShiftLeft, ShiftRight,
    Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual,
    LogicalAnd, LogicalOr,
    BitAnd, BitOr, BitXor,
};

struct BinaryExpr {
    BinaryOp op = BinaryOp::Add;
    ExprId lhs = kNoExpr;
    ExprId rhs = kNoExpr;
};

// `base[index]`
struct IndexExpr {
    ExprId base = kNoExpr;
    ExprId index = kNoExpr;
};

// `base.member`: a struct member or a swizzle (`.xyz`, `.rg`); the resolver
// tells them apart by the type of `base`.
struct MemberExpr {
    ExprId base = kNoExpr;
    Ident member;
};

using ExpressionNode =
    std::variant<LiteralExpr, IdentExpr, CallExpr, ParenExpr, UnaryExpr, BinaryExpr, IndexExpr, MemberExpr>;

struct Expression {
    ExpressionNode node;
    Span span;
};

}  // namespace trovik::wgsl
