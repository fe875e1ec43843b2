#pragma once
// Attributes (`@name(args)`) and module directives as written.

#include <cstdint>
#include <variant>

#include "wgsl/span.h"
#include "wgsl/syntax_ids.h"

namespace trovik::wgsl {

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
// `@builtin(...)` and `@interpolate(...)` are identifier expressions. The
// rare `@diagnostic(...)` keeps its control in the tree's
// diagnostic_controls (`tree.diagnostic(attribute)`), so that the common
// attribute stays at 32 bytes: attribute lists are read by several passes.
struct Attribute {
    static constexpr std::uint32_t kNoDiagnostic = 0xffffffffu;
    AttributeKind kind = AttributeKind::Other;
    bool has_parens = false;                   // an argument list `(...)` was written
    std::uint32_t diagnostic = kNoDiagnostic;  // for AttributeKind::Diagnostic: index in diagnostic_controls
    Ident name;                                // the name after '@'
    ListRange<ExprId> args;                    // empty for `@diagnostic`
    Span span;                                 // '@' through the closing ')'
};
static_assert(sizeof(Attribute) == 32);

enum class DirectiveKind : std::uint8_t { Enable, Requires, Diagnostic };

// `enable a, b;`, `requires x;` or `diagnostic(severity, rule);`
struct Directive {
    DirectiveKind kind = DirectiveKind::Enable;
    ListRange<Ident> names;        // extension names (enable / requires)
    DiagnosticControl diagnostic;  // for DirectiveKind::Diagnostic
    Span span;                     // keyword through ';'
};

}  // namespace trovik::wgsl
