#pragma once
// The syntax tree of one WGSL module, exactly as written: no name is resolved,
// no type checked, no literal value computed.
//
// Layout. Nodes live in arenas owned by the tree and refer to each other by
// 32-bit ids (ExprId, StmtId, TemplatedIdentId); expressions, statements,
// templated identifiers and parameters are packed in tables that hand them
// out as values (bind them to a local, not a pointer into a temporary).
// Variable-length children (arguments, statements of a block, attributes,
// ...) are contiguous runs in per-kind list arenas, named by a ListRange<T>;
// `tree.list(range)` returns the run as a std::span (parameters: as a
// ParamList of values). Optional children use the k-No ids below.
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

#include "wgsl/attribute.h"
#include "wgsl/decl_table.h"
#include "wgsl/expression.h"
#include "wgsl/expression_table.h"
#include "wgsl/global_decl.h"
#include "wgsl/param_table.h"
#include "wgsl/span.h"
#include "wgsl/statement.h"
#include "wgsl/statement_table.h"
#include "wgsl/syntax_ids.h"
#include "wgsl/templated_ident.h"
#include "wgsl/variable_declarations.h"

namespace trovik::wgsl {

// ---------------------------------------------------------------------------
// The tree

struct SyntaxTree {
    // Holds the parsed text: its first `source_size` bytes (the whole string
    // unless the tree was parsed from a prefix of it). Spans index it.
    std::shared_ptr<const std::string> source;
    std::size_t source_size = 0;

    std::vector<Directive> directives;  // in source order
    DeclTable decls;                    // in source order (lone ';' are not kept); read as values
    std::vector<Comment> comments;      // every comment, in source order

    // Node arenas, indexed by the ids.
    ExpressionTable expressions;
    StatementTable statements;
    // How many of the statements are `var` and how many `let` or `const`
    // statements, counted as they are added, so that the resolver sizes its
    // lists of locals without a pass over the statements.
    std::uint32_t var_statements = 0;
    std::uint32_t value_statements = 0;
    TemplatedIdentTable templated_idents;

    // List arenas, indexed by ListRange<T>.
    std::vector<ExprId> expr_lists;
    std::vector<StmtId> stmt_lists;
    std::vector<Attribute> attributes;
    std::vector<DiagnosticControl> diagnostic_controls;  // of `@diagnostic` attributes, by Attribute::diagnostic
    std::vector<Ident> ident_lists;
    ParamTable params;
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
    // Asks for the text at `offset` to be brought into the processor's
    // cache. Resolving reads names and literals as it walks the tree, too
    // sparsely for the hardware to stream the text, which in a large module
    // the parser read long before.
    void prefetch_text(std::size_t offset) const {
        if (source && offset < source->size()) __builtin_prefetch(source->data() + offset);
    }
    // The same for the text a little past `span`, where a walk in tree order
    // reads next.
    void prefetch_text_after(Span span) const { prefetch_text(std::size_t{span.end} + 384); }
    // The control of a `@diagnostic(...)` attribute.
    const DiagnosticControl& diagnostic(const Attribute& attribute) const {
        return diagnostic_controls[attribute.diagnostic];
    }

    // Expressions and templated identifiers are stored packed and handed out
    // as values.
    Expression expr(ExprId id) const { return expressions[id]; }
    Span span(ExprId id) const { return expressions.span(id); }
    Statement stmt(StmtId id) const { return statements[id]; }
    Span span(StmtId id) const { return statements.span(id); }
    [[gnu::always_inline]] TemplatedIdent ident(TemplatedIdentId id) const { return templated_idents[id]; }

    std::span<const ExprId> list(ListRange<ExprId> r) const { return slice(expr_lists, r); }
    std::span<const StmtId> list(ListRange<StmtId> r) const { return slice(stmt_lists, r); }
    std::span<const Attribute> list(ListRange<Attribute> r) const { return slice(attributes, r); }
    std::span<const Ident> list(ListRange<Ident> r) const { return slice(ident_lists, r); }
    // Parameters are stored packed too; the run is read as values.
    ParamList list(ListRange<Param> r) const { return ParamList(params, templated_idents, r); }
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
