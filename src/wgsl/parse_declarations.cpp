// Module scope: directives, functions, structs, module-scope variables and
// values, aliases and const assertions.

#include <fmt/format.h>

#include "wgsl/parser_impl.h"

namespace trovik::wgsl::detail {

// Once a failure is recorded nothing more is reported, so only the first error survives. If the
// current token is a keyword, the message adds that keywords cannot be used as names; any other
// token gets the plain "expected" error.
void Parser::fail_ident(std::string_view what) {
    if (failed_) return;
    if (is_keyword(kind())) {
        fail(span_of(cur()), fmt::format("expected {}, found keyword {}", what, found_text(cur())),
             fmt::format("expected {}", what), "keywords cannot be used as names");
    } else {
        fail_expected(what);
    }
}

// The first loop takes directives only before any declaration. A directive keyword seen after that
// reaches parse_global_decl and is reported as out of place. Stray semicolons between declarations
// are skipped, and the result is true only if no failure was recorded.
bool Parser::parse_translation_unit() {
    while (!failed_ && (at(TokenKind::KwEnable) || at(TokenKind::KwRequires) || at(TokenKind::KwDiagnostic))) {
        if (!parse_directive()) return false;
    }
    while (!failed_ && !at(TokenKind::EndOfFile)) {
        if (accept(TokenKind::Semicolon)) continue;
        if (!parse_global_decl()) return false;
    }
    return !failed_;
}

// The directive keyword is consumed before branching. Names for enable and requires are gathered
// in ident_scratch_ above `base`; if a name fails to parse, the scratch is truncated back to
// `base`.
bool Parser::parse_directive() {
    const Token t = cur();
    Directive d;
    advance();
    if (t.kind == TokenKind::KwDiagnostic) {
        d.kind = DirectiveKind::Diagnostic;
        if (!parse_diagnostic_control(d.diagnostic)) return false;
    } else {
        d.kind = t.kind == TokenKind::KwEnable ? DirectiveKind::Enable : DirectiveKind::Requires;
        const std::string_view what = t.kind == TokenKind::KwEnable ? "extension name" : "language feature name";
        const std::size_t base = ident_scratch_.size();
        while (true) {
            Ident name;
            if (!parse_ident(name, what)) {
                ident_scratch_.resize(base);
                return false;
            }
            ident_scratch_.push_back(name);
            // At least one name is required, so "enable ;" fails. "enable a, b,;" is accepted,
            // because a comma followed by ';' ends the loop.
            if (!accept(TokenKind::Comma) || at(TokenKind::Semicolon)) break;
        }
        d.names = flush(ident_scratch_, base, tree_.ident_lists);
    }
    if (!expect(TokenKind::Semicolon, "';'")) return false;
    d.span = Span{t.start, prev_end_};
    tree_.directives.push_back(d);
    return true;
}

bool Parser::parse_global_decl() {
    const std::uint32_t start = cur().start;
    GlobalDecl decl;
    // Doc comments are collected from before the first attribute, so they belong to the whole
    // declaration, attributes included.
    decl.doc = docs_before(start);
    const ListRange<Attribute> attrs = parse_attributes();
    if (failed_) return false;
    const Token t = cur();
    // Reports the first attribute's span for declaration kinds that cannot carry attributes. The
    // fn, var and override branches never call it.
    auto no_attributes = [&](std::string_view what) {
        if (attrs.empty()) return true;
        fail(tree_.list(attrs).front().span, fmt::format("attributes are not allowed on {}", what),
             "attribute not allowed here");
        return false;
    };
    switch (t.kind) {
    case TokenKind::KwFn: {
        FunctionDecl f;
        f.attributes = attrs;
        if (!parse_function(f)) return false;
        decl.node = f;
        break;
    }
    case TokenKind::KwVar: {
        VarDecl v;
        if (!parse_var_decl(v)) return false;
        v.attributes = attrs;
        const bool has_initializer = accept(TokenKind::Equal);
        if (has_initializer) {
            v.initializer = parse_expression();
            if (failed_) return false;
        }
        // With no initializer either '=' or ';' could have come next, so the message names both.
        if (!expect(TokenKind::Semicolon, has_initializer ? "';'" : "'=' or ';'")) return false;
        decl.node = v;
        break;
    }
    case TokenKind::KwOverride:
    case TokenKind::KwConst: {
        const bool is_override = t.kind == TokenKind::KwOverride;
        // const and override share one path, but only override may carry attributes, such as @id.
        if (!is_override && !no_attributes("'const' declarations")) return false;
        ValueDecl v;
        v.kind = is_override ? ValueKind::Override : ValueKind::Const;
        v.attributes = attrs;
        advance();
        if (!parse_value_decl(v, !is_override)) return false;
        if (!expect(TokenKind::Semicolon, "';'")) return false;
        decl.node = v;
        break;
    }
    case TokenKind::KwAlias: {
        if (!no_attributes("type aliases")) return false;
        advance();
        AliasDecl a;
        if (!parse_ident(a.name, "alias name") || !expect(TokenKind::Equal, "'='")) return false;
        a.type = parse_type_specifier();
        if (failed_ || !expect(TokenKind::Semicolon, "';'")) return false;
        decl.node = a;
        break;
    }
    case TokenKind::KwStruct: {
        if (!no_attributes("structs")) return false;
        StructDecl s;
        if (!parse_struct(s)) return false;
        decl.node = s;
        break;
    }
    case TokenKind::KwConstAssert: {
        if (!no_attributes("'const_assert'")) return false;
        advance();
        ConstAssertDecl c;
        c.condition = parse_expression();
        if (failed_ || !expect(TokenKind::Semicolon, "';'")) return false;
        decl.node = c;
        break;
    }
    // These keywords reach this point only after a declaration, because parse_translation_unit
    // consumes them earlier. Attributes written before a late directive are reported before the
    // misplacement.
    case TokenKind::KwEnable:
    case TokenKind::KwRequires:
    case TokenKind::KwDiagnostic:
        if (!no_attributes("directives")) return false;
        fail(span_of(t), fmt::format("{} directive after a declaration", found_text(t)), "directive out of place",
             "'enable', 'requires' and 'diagnostic' directives must come before all declarations");
        return false;
    case TokenKind::KwLet:
        if (!no_attributes("'let' declarations")) return false;
        fail(span_of(t), "expected a module-scope declaration, found 'let'", "not allowed at module scope",
             "'let' is only allowed inside functions; use 'const' or 'override' at module scope");
        return false;
    // Of the declarations, only fn, var and override accept attributes, so the message lists just
    // those when attributes came first.
    default:
        if (!attrs.empty()) {
            fail_expected("'fn', 'var' or 'override' after attributes");
        } else {
            fail_expected("a module-scope declaration");
        }
        return false;
    }
    decl.span = Span{start, prev_end_};
    tree_.decls.push_back(decl);
    return true;
}

// Parameters go to param_scratch_ above `base` and are copied into tree_.params only after ')' is
// matched, so a failure adds nothing to the table. `out.params` starts at the table's size before
// the copy.
bool Parser::parse_function(FunctionDecl& out) {
    advance();  // 'fn'
    if (!parse_ident(out.name, "function name") || !expect(TokenKind::ParenLeft, "'('")) return false;
    const std::size_t base = param_scratch_.size();
    while (!at(TokenKind::ParenRight)) {
        Param p;
        const std::uint32_t start = cur().start;
        p.attributes = parse_attributes();
        // A break here leaves failed_ set; the other break, on a missing comma, is left for the
        // ')' check below.
        if (failed_ || !parse_ident(p.name, "parameter name") || !expect(TokenKind::Colon, "':'")) break;
        p.type = parse_type_specifier();
        if (failed_) break;
        p.span = Span{start, prev_end_};
        param_scratch_.push_back(p);
        if (!accept(TokenKind::Comma)) break;
    }
    // "fn f(" followed by junk expects "parameter or ')'", while "fn f(a: i32 x" expects "',' or
    // ')'". "fn f(a: i32,)" is accepted, because the loop checks for ')' again after each comma.
    if (failed_ || !expect(TokenKind::ParenRight, param_scratch_.size() == base ? "parameter or ')'" : "',' or ')'")) {
        param_scratch_.resize(base);
        return false;
    }
    out.params = ListRange<Param>{static_cast<std::uint32_t>(tree_.params.size()),
                                  static_cast<std::uint32_t>(param_scratch_.size() - base)};
    for (std::size_t i = base; i < param_scratch_.size(); ++i)
        tree_.params.add(param_scratch_[i], tree_.ident(param_scratch_[i].type).end);
    param_scratch_.resize(base);
    if (accept(TokenKind::Arrow)) {
        out.return_attributes = parse_attributes();
        if (failed_) return false;
        out.return_type = parse_type_specifier();
        if (failed_) return false;
    } else if (!at(TokenKind::BraceLeft) && !at(TokenKind::At)) {
        fail_expected("'->' or '{'");
        return false;
    }
    out.body = parse_compound_statement();
    return !failed_;
}

bool Parser::parse_struct(StructDecl& out) {
    advance();  // 'struct'
    if (!parse_ident(out.name, "struct name")) return false;
    // Taken at '{', so `body_span` covers the braces but not the struct name.
    const std::uint32_t body_start = cur().start;
    if (!expect(TokenKind::BraceLeft, "'{'")) return false;
    const std::size_t base = member_scratch_.size();
    while (true) {
        StructMemberDecl m;
        const std::uint32_t start = cur().start;
        m.doc = docs_before(start);
        m.attributes = parse_attributes();
        if (failed_ || !parse_ident(m.name, "member name") || !expect(TokenKind::Colon, "':'")) break;
        m.type = parse_type_specifier();
        if (failed_) break;
        m.span = Span{start, prev_end_};
        member_scratch_.push_back(m);
        // A trailing comma before '}' is allowed. "struct S {}" fails, because the first pass
        // expects a member name at '}', so a struct needs at least one member.
        if (!accept(TokenKind::Comma) || at(TokenKind::BraceRight)) break;
    }
    if (failed_ || !expect(TokenKind::BraceRight, "',' or '}'")) {
        member_scratch_.resize(base);
        return false;
    }
    out.members = flush(member_scratch_, base, tree_.members);
    out.body_span = Span{body_start, prev_end_};
    return true;
}

}  // namespace trovik::wgsl::detail
