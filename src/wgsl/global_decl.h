#pragma once
// The module-scope declarations of the syntax tree as readers see them, and
// the comments they carry.

#include <cstdint>
#include <variant>

#include "wgsl/attribute.h"
#include "wgsl/param_table.h"
#include "wgsl/span.h"
#include "wgsl/syntax_ids.h"
#include "wgsl/variable_declarations.h"

namespace trovik::wgsl {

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

}  // namespace trovik::wgsl
