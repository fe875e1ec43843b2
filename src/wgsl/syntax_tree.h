#pragma once
// The syntax tree of one WGSL module, exactly as written: no name is resolved,
// no type checked, no literal value computed.
//
// Layout. Nodes live in arenas owned by the tree and refer to each other by
// 32-bit ids (ExprId, StmtId, TemplatedIdentId). Variable-length children
// (arguments, statements of a block, attributes, ...) are contiguous runs in
// per-kind list arenas, named by a ListRange<T>; `tree.list(range)` returns
// the run as a std::span. Optional children use the k-No ids below.
//
// Text. Every node has a Span of byte offsets into the source. Identifiers
// and literals keep only their Span; `tree.text(span)` gives the spelling.
// The tree owns its copy of the source (`source`, shared and immutable), so
// every std::string_view it hands out stays valid as long as any copy of the
// tree is alive; copying or moving a tree never invalidates them.
//
// Comments. `comments` lists every comment in source order with its kind and
// exact span (a block comment's span covers its nested comments, which are
// not listed separately). Documentation comments (`///...` lines and
// `/** ... */` blocks) directly before a global declaration or a struct
// member are also attached to it as a run of `comments` (`doc`).

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wgsl/span.h"

namespace trovik::wgsl {

enum class ExprId : std::uint32_t {};
enum class StmtId : std::uint32_t {};
enum class TemplatedIdentId : std::uint32_t {};

inline constexpr ExprId kNoExpr{std::numeric_limits<std::uint32_t>::max()};
inline constexpr StmtId kNoStmt{std::numeric_limits<std::uint32_t>::max()};
inline constexpr TemplatedIdentId kNoTemplatedIdent{std::numeric_limits<std::uint32_t>::max()};

constexpr bool is_set(ExprId id) { return id != kNoExpr; }
constexpr bool is_set(StmtId id) { return id != kNoStmt; }
constexpr bool is_set(TemplatedIdentId id) { return id != kNoTemplatedIdent; }

// A contiguous run of `count` elements of the list arena that holds T,
// starting at index `first`.
template <class T>
struct ListRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    constexpr bool empty() const { return count == 0; }
    constexpr std::uint32_t size() const { return count; }
    friend constexpr bool operator==(const ListRange&, const ListRange&) = default;
};

// A name as written: an identifier token (its text is tree.text(span)).
// An absent optional name has an empty span.
struct Ident {
    Span span;
    constexpr bool empty() const { return span.start == span.end; }
    friend constexpr bool operator==(const Ident&, const Ident&) = default;
};

// `name` or `name<arg, ...>`: type specifiers, callees of calls and
// constructors, and plain identifier expressions. Template arguments are
// expressions (types are identifier expressions with their own templates).
// A template list holds at least one argument (`<>` does not parse).
struct TemplatedIdent {
    Ident name;
    ListRange<ExprId> template_args;  // empty when there is no template list
    std::uint32_t end = 0;            // end of the closing '>', else of the name

    bool has_template_list() const { return !template_args.empty(); }
    Span span() const { return Span{name.span.start, end}; }  // name through the closing '>'
};

// ---------------------------------------------------------------------------
// Expressions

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

// ---------------------------------------------------------------------------
// Attributes and directives

enum class AttributeKind : std::uint8_t {
    Align, Binding, BlendSrc, Builtin, Const, Diagnostic, Group, Id, Interpolate, Invariant,
    Location, MustUse, Size, WorkgroupSize, SubgroupSize, Vertex, Fragment, Compute,
    Other,  // not produced by the parser, which rejects unknown attribute names
};

// `(severity, rule)` or `(severity, prefix.rule)` of a diagnostic directive
// or attribute. For a one-part rule name `rule_suffix` is empty.
struct DiagnosticControl {
    Ident severity;
    Ident rule;         // the rule name, or its prefix before '.'
    Ident rule_suffix;  // the part after '.', if any
    Span span;          // '(' through ')'
};

// `@name` or `@name(args...)`. Arguments are expressions; the names taken by
// `@builtin(...)` and `@interpolate(...)` are identifier expressions.
struct Attribute {
    AttributeKind kind = AttributeKind::Other;
    Ident name;                    // the name after '@'
    ListRange<ExprId> args;        // empty for `@diagnostic`
    bool has_parens = false;       // an argument list `(...)` was written
    DiagnosticControl diagnostic;  // for AttributeKind::Diagnostic
    Span span;                     // '@' through the closing ')'
};

enum class DirectiveKind : std::uint8_t { Enable, Requires, Diagnostic };

// `enable a, b;`, `requires x;` or `diagnostic(severity, rule);`
struct Directive {
    DirectiveKind kind = DirectiveKind::Enable;
    ListRange<Ident> names;        // extension names (enable / requires)
    DiagnosticControl diagnostic;  // for DirectiveKind::Diagnostic
    Span span;                     // keyword through ';'
};

// ---------------------------------------------------------------------------
// Declarations shared by module and function scope

// `var<space, access> name: type = init`. At function scope `attributes`
// is always empty.
struct VarDecl {
    ListRange<Attribute> attributes;
    ListRange<ExprId> template_args;  // address space and access mode, as written
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;  // absent when inferred
    ExprId initializer = kNoExpr;

    bool has_template_list() const { return !template_args.empty(); }  // `var<...>`
};

enum class ValueKind : std::uint8_t { Const, Let, Override };

// `const name: T = e`, `let name: T = e` (function scope only) or
// `@id(n) override name: T = e` (module scope only; the initializer is
// optional and only `override` carries attributes).
struct ValueDecl {
    ValueKind kind = ValueKind::Const;
    ListRange<Attribute> attributes;
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;
    ExprId initializer = kNoExpr;
};

// ---------------------------------------------------------------------------
// Statements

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

// ---------------------------------------------------------------------------
// Module-scope declarations

enum class CommentKind : std::uint8_t {
    Line,      // `// ...` (span ends before the line break)
    Block,     // `/* ... */`, nested comments included
    DocLine,   // `/// ...` (not `////`)
    DocBlock,  // `/** ... */` (not `/**/`)
};

struct Comment {
    CommentKind kind = CommentKind::Line;
    Span span;
};

struct Param {
    ListRange<Attribute> attributes;
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;
    Span span;
};

struct FunctionDecl {
    ListRange<Attribute> attributes;
    Ident name;
    ListRange<Param> params;
    ListRange<Attribute> return_attributes;
    TemplatedIdentId return_type = kNoTemplatedIdent;  // absent: no `->`
    StmtId body = kNoStmt;                             // CompoundStmt
};

struct StructMemberDecl {
    ListRange<Attribute> attributes;
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;
    ListRange<Comment> doc;  // documentation comments before the member
    Span span;               // first attribute (or name) through the type
};

struct StructDecl {
    Ident name;
    ListRange<StructMemberDecl> members;
    Span body_span;  // '{' through '}'
};

struct AliasDecl {
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;
};

struct ConstAssertDecl {
    ExprId condition = kNoExpr;
};

using GlobalDeclNode = std::variant<FunctionDecl, VarDecl, ValueDecl, StructDecl, AliasDecl, ConstAssertDecl>;

// A module-scope declaration in source order. Its span runs from its first
// attribute (or keyword) through its ';' or closing '}'.
struct GlobalDecl {
    GlobalDeclNode node;
    ListRange<Comment> doc;  // documentation comments before the declaration
    Span span;
};

// ---------------------------------------------------------------------------
// The tree

struct SyntaxTree {
    // Holds the parsed text: its first `source_size` bytes (the whole string
    // unless the tree was parsed from a prefix of it). Spans index it.
    std::shared_ptr<const std::string> source;
    std::size_t source_size = 0;

    std::vector<Directive> directives;  // in source order
    std::vector<GlobalDecl> decls;      // in source order (lone ';' are not kept)
    std::vector<Comment> comments;      // every comment, in source order

    // Node arenas, indexed by the ids.
    std::vector<Expression> expressions;
    std::vector<Statement> statements;
    std::vector<TemplatedIdent> templated_idents;

    // List arenas, indexed by ListRange<T>.
    std::vector<ExprId> expr_lists;
    std::vector<StmtId> stmt_lists;
    std::vector<Attribute> attributes;
    std::vector<Ident> ident_lists;
    std::vector<Param> params;
    std::vector<StructMemberDecl> members;
    std::vector<SwitchClause> switch_clauses;
    std::vector<CaseSelector> case_selectors;

    // The parsed text itself.
    std::string_view source_text() const {
        return source ? std::string_view(*source).substr(0, source_size) : std::string_view();
    }
    std::string_view text(Span span) const {
        return std::string_view(*source).substr(span.start, span.end - span.start);
    }
    std::string_view text(Ident ident) const { return text(ident.span); }

    const Expression& expr(ExprId id) const { return expressions[static_cast<std::uint32_t>(id)]; }
    const Statement& stmt(StmtId id) const { return statements[static_cast<std::uint32_t>(id)]; }
    const TemplatedIdent& ident(TemplatedIdentId id) const {
        return templated_idents[static_cast<std::uint32_t>(id)];
    }

    std::span<const ExprId> list(ListRange<ExprId> r) const { return slice(expr_lists, r); }
    std::span<const StmtId> list(ListRange<StmtId> r) const { return slice(stmt_lists, r); }
    std::span<const Attribute> list(ListRange<Attribute> r) const { return slice(attributes, r); }
    std::span<const Ident> list(ListRange<Ident> r) const { return slice(ident_lists, r); }
    std::span<const Param> list(ListRange<Param> r) const { return slice(params, r); }
    std::span<const StructMemberDecl> list(ListRange<StructMemberDecl> r) const { return slice(members, r); }
    std::span<const SwitchClause> list(ListRange<SwitchClause> r) const { return slice(switch_clauses, r); }
    std::span<const CaseSelector> list(ListRange<CaseSelector> r) const { return slice(case_selectors, r); }
    std::span<const Comment> list(ListRange<Comment> r) const { return slice(comments, r); }

private:
    template <class T, class R>
    static std::span<const T> slice(const std::vector<T>& v, ListRange<R> r) {
        return std::span<const T>(v.data() + r.first, r.count);
    }
};

}  // namespace trovik::wgsl
