#pragma once
// `var`, `const`, `let` and `override` declarations, shared by module and
// function scope.

#include <cstdint>

#include "wgsl/attribute.h"
#include "wgsl/syntax_ids.h"

namespace trovik::wgsl {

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

}  // namespace trovik::wgsl
