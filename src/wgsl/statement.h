#pragma once
// The statements of the syntax tree as readers see them: one variant node
// per statement, with its span.

#include <cstdint>
#include <variant>

#include "wgsl/attribute.h"
#include "wgsl/expression.h"
#include "wgsl/span.h"
#include "wgsl/syntax_ids.h"
#include "wgsl/variable_declarations.h"

namespace trovik::wgsl {

struct EmptyStmt {};  // a lone ';'

// `attrs { statements }`
struct CompoundStmt {
    ListRange<Attribute> attributes;
    ListRange<StmtId> statements;
};

struct ReturnStmt {
    ExprId value = kNoExpr;
};

// `if c {..} else if d {..} else {..}`: `else_branch` is absent, another
// IfStmt (for `else if`, which has no attributes) or a CompoundStmt.
struct IfStmt {
    ListRange<Attribute> attributes;
    ExprId condition = kNoExpr;
    StmtId body = kNoStmt;  // CompoundStmt
    StmtId else_branch = kNoStmt;
};

// One selector of a `case`: an expression, or `default` (expr absent).
struct CaseSelector {
    ExprId expr = kNoExpr;
    Span span;
};

// `case a, b: {..}` or `default: {..}` (is_default_clause: the clause is
// written `default`, not `case ...`).
struct SwitchClause {
    bool is_default_clause = false;
    ListRange<CaseSelector> selectors;  // empty for a `default` clause
    StmtId body = kNoStmt;              // CompoundStmt
    Span span;
};

struct SwitchStmt {
    ListRange<Attribute> attributes;
    ExprId selector = kNoExpr;
    ListRange<Attribute> body_attributes;  // before the '{'
    ListRange<SwitchClause> clauses;
    std::uint32_t body_start = 0;          // the '{'; the body ends where the statement does
};

// `loop attrs { statements continuing {..} }`: `body` is the CompoundStmt
// of the braces (its attributes are those after `loop`; its statements do
// not include the continuing block, whose span lies inside body's span).
struct LoopStmt {
    ListRange<Attribute> attributes;
    StmtId body = kNoStmt;        // CompoundStmt
    StmtId continuing = kNoStmt;  // ContinuingStmt, or absent
};

// `continuing attrs { statements break if c; }`: the optional `break if`
// is the last statement of `body`, a BreakIfStmt.
struct ContinuingStmt {
    StmtId body = kNoStmt;  // CompoundStmt
};

struct BreakIfStmt {
    ExprId condition = kNoExpr;
};

// `for (init; condition; update) body`; each header part is optional.
struct ForStmt {
    ListRange<Attribute> attributes;
    StmtId init = kNoStmt;    // VarStmt, ValueStmt, AssignStmt, IncDecStmt, PhonyAssignStmt or CallStmt
    ExprId condition = kNoExpr;
    StmtId update = kNoStmt;  // AssignStmt, IncDecStmt, PhonyAssignStmt or CallStmt
    StmtId body = kNoStmt;    // CompoundStmt
};

struct WhileStmt {
    ListRange<Attribute> attributes;
    ExprId condition = kNoExpr;
    StmtId body = kNoStmt;  // CompoundStmt
};

struct BreakStmt {};
struct ContinueStmt {};
struct DiscardStmt {};

// A call used as a statement; `call` is a CallExpr.
struct CallStmt {
    ExprId call = kNoExpr;
};

struct VarStmt {
    VarDecl decl;
};

struct ValueStmt {  // `const` or `let`
    ValueDecl decl;
};

// `lhs = rhs` (compound false) or `lhs op= rhs` (compound true, `op` the
// operator: Add, Sub, Mul, Div, Mod, BitAnd, BitOr, BitXor, ShiftLeft,
// ShiftRight).
struct AssignStmt {
    bool compound = false;
    BinaryOp op = BinaryOp::Add;
    ExprId lhs = kNoExpr;
    ExprId rhs = kNoExpr;
};

// `_ = value`
struct PhonyAssignStmt {
    ExprId value = kNoExpr;
};

// `target++` or `target--`
struct IncDecStmt {
    bool increment = true;
    ExprId target = kNoExpr;
};

struct ConstAssertStmt {
    ExprId condition = kNoExpr;
};

using StatementNode =
    std::variant<EmptyStmt, CompoundStmt, ReturnStmt, IfStmt, SwitchStmt, LoopStmt, ContinuingStmt, BreakIfStmt,
                 ForStmt, WhileStmt, BreakStmt, ContinueStmt, DiscardStmt, CallStmt, VarStmt, ValueStmt, AssignStmt,
                 PhonyAssignStmt, IncDecStmt, ConstAssertStmt>;

// A statement; its span covers the trailing ';' where the statement has one
// (not inside a `for` header).
struct Statement {
    StatementNode node;
    Span span;
};

}  // namespace trovik::wgsl
