#pragma once
// The recursive-descent parser behind parse_syntax(). Internal to the front
// end: the grammar areas are split over parse_expressions.cpp,
// parse_statements.cpp, parse_declarations.cpp and parse_attributes.cpp.
//
// Errors: the first error is recorded and sets `failed_`; every parse
// function returns early (with a k-No id) once it is set, and callers check
// failed() after each call.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wgsl/lexer.h"
#include "wgsl/parse_error.h"
#include "wgsl/parse_options.h"
#include "wgsl/parser.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/token.h"

namespace trovik::wgsl::detail {

class Parser {
public:
    Parser(SyntaxTree& tree, const ParseOptions& options);

    // Parses the whole text into the tree; returns false on error, which is
    // the text's first lex error if it has one, else the first parse error.
    bool parse();
    ParseError take_error() { return std::move(error_); }

private:
    // --- tokens: the lexer runs ahead of the parser, which keeps only the
    // lexer's window; pos_ indexes it and is always below its settled part.
    const Token& cur() const { return lexer_.token(pos_); }
    const Token& peek(std::size_t k) {
        if (pos_ + k >= lexer_.settled()) more(k + 1);
        return lexer_.token(pos_ + k < lexer_.size() ? pos_ + k : lexer_.size() - 1);
    }
    TokenKind kind() const { return cur().kind; }
    bool at(TokenKind k) const { return kind() == k; }
    [[gnu::always_inline]] void advance() {
        const Token& t = cur();
        prev_end_ = t.end;
        if (t.kind != TokenKind::EndOfFile && ++pos_ == lexer_.settled()) more(1);
    }
    // Drops the consumed tokens from the window and lexes until `count`
    // tokens from the current one on are settled. A lex error ends the
    // parse; the text's first lex error is then what parsing reports.
    void more(std::size_t count);
    bool accept(TokenKind k) {
        if (!at(k)) return false;
        advance();
        return true;
    }
    // Consumes a token of kind `k` or fails with "expected `what`, found ...".
    bool expect(TokenKind k, std::string_view what) {
        if (failed_) return false;
        if (accept(k)) return true;
        fail_expected(what);
        return false;
    }
    // Consumes the first character of a two-character token ('--' or '&&'),
    // leaving the second as a token of kind `rest`; returns the first's span.
    Span split_token(TokenKind rest);
    std::string found_text(const Token& t) const;
    // The end of the text is placed right after the last token, so that a
    // missing token is reported where it is missing rather than on blank
    // lines or comments after it.
    Span span_of(const Token& t) const {
        if (t.kind != TokenKind::EndOfFile) return Span{t.start, t.end};
        const std::uint32_t end = lexer_.last_token_end();
        return Span{end, end};
    }

    // --- errors
    bool failed() const { return failed_; }
    void fail(Span span, std::string message, std::string label, std::string note = {});
    void fail_expected(std::string_view what);

    // --- nesting limits: expressions (and the brackets and template lists
    // in them) and statement blocks are bounded separately.
    enum class Nesting { Expression, Block };
    bool enter_nesting(Nesting what, Span where) {
        if (failed_) return false;
        int& depth = what == Nesting::Expression ? expr_nesting_ : block_nesting_;
        if (depth >= kMaxNestingDepth) {
            fail_nesting(what, where);
            return false;
        }
        ++depth;
        return true;
    }
    void fail_nesting(Nesting what, Span where);
    struct NestingGuard {
        Parser& p;
        Nesting what;
        bool ok;
        NestingGuard(Parser& parser, Nesting kind, Span where)
            : p(parser), what(kind), ok(parser.enter_nesting(kind, where)) {}
        ~NestingGuard() {
            if (ok) --(what == Nesting::Expression ? p.expr_nesting_ : p.block_nesting_);
        }
    };

    // --- building
    ExprId add_expr(const ExpressionNode& node, Span span, std::uint32_t depth) {
        if (depth > static_cast<std::uint32_t>(kMaxNestingDepth)) {
            fail_expression_depth(span);
            return kNoExpr;
        }
        const ExprId id = tree_.expressions.add(node, span);
        expr_depth_.push_back(static_cast<std::uint8_t>(depth));
        return id;
    }
    void fail_expression_depth(Span span);
    std::uint32_t depth_of(ExprId id) const { return expr_depth_[static_cast<std::uint32_t>(id)]; }
    Span span_of(ExprId id) const { return tree_.span(id); }
    StmtId add_stmt(const StatementNode& node, Span span) {
        tree_.var_statements += std::holds_alternative<VarStmt>(node);
        tree_.value_statements += std::holds_alternative<ValueStmt>(node);
        return tree_.statements.add(node, span);
    }
    TemplatedIdentId add_templated_ident(const TemplatedIdent& ident) { return tree_.templated_idents.add(ident); }
    template <class T>
    ListRange<T> flush(std::vector<T>& scratch, std::size_t base, std::vector<T>& dest) {
        ListRange<T> r{static_cast<std::uint32_t>(dest.size()), static_cast<std::uint32_t>(scratch.size() - base)};
        dest.insert(dest.end(), scratch.begin() + static_cast<std::ptrdiff_t>(base), scratch.end());
        scratch.resize(base);
        return r;
    }
    ListRange<Comment> docs_before(std::uint32_t start) const;

    // --- names (parse_declarations.cpp)
    bool parse_ident(Ident& out, std::string_view what) {
        if (!failed_ && at(TokenKind::Ident)) {
            out = Ident{span_of(cur())};
            advance();
            return true;
        }
        fail_ident(what);
        return false;
    }
    void fail_ident(std::string_view what);

    // --- expressions (parse_expressions.cpp)
    ExprId parse_expression();
    ExprId parse_unary();
    ExprId parse_primary();
    ExprId parse_postfix(ExprId base);
    ExprId parse_relational_rest(ExprId lhs);
    ExprId parse_shift_rest(ExprId lhs, TokenKind& last_op);
    ExprId make_binary(BinaryOp op, ExprId lhs, ExprId rhs);
    void reject_mixing(TokenKind previous_op);
    // ident [template list]; `what` names it in errors ("type", ...).
    TemplatedIdentId parse_templated_ident(std::string_view what);
    bool parse_template_list(TemplatedIdent& out);
    bool parse_call_args(ListRange<ExprId>& out);
    TemplatedIdentId parse_type_specifier() { return parse_templated_ident("type"); }
    ExprId parse_lhs_expression();

    // --- attributes (parse_attributes.cpp)
    ListRange<Attribute> parse_attributes();
    bool parse_attribute(Attribute& out);
    bool parse_diagnostic_control(DiagnosticControl& out);

    // --- statements (parse_statements.cpp)
    StmtId parse_statement();
    StmtId parse_compound_statement();  // attribute* '{' statement* '}'
    StmtId parse_block(ListRange<Attribute> attributes, std::uint32_t start);  // at '{'
    StmtId parse_if(ListRange<Attribute> attributes, std::uint32_t start);
    StmtId parse_switch(ListRange<Attribute> attributes, std::uint32_t start);
    StmtId parse_loop(ListRange<Attribute> attributes, std::uint32_t start);
    StmtId parse_continuing();
    StmtId parse_for(ListRange<Attribute> attributes, std::uint32_t start);
    StmtId parse_while(ListRange<Attribute> attributes, std::uint32_t start);
    // variable_updating_statement or func_call_statement, without ';'.
    StmtId parse_updating_or_call();
    // `var`, `let` or `const` declaration, without ';'.
    StmtId parse_local_declaration();
    bool parse_var_decl(VarDecl& out);  // at 'var'
    bool parse_value_decl(ValueDecl& out, bool initializer_required);  // after the keyword

    // --- module scope (parse_declarations.cpp)
    bool parse_translation_unit();
    bool parse_directive();
    bool parse_global_decl();
    bool parse_function(FunctionDecl& out);
    bool parse_struct(StructDecl& out);

    SyntaxTree& tree_;
    const ParseOptions& options_;
    Lexer lexer_;
    std::size_t pos_ = 0;
    std::uint32_t prev_end_ = 0;  // end of the last consumed token
    int expr_nesting_ = 0;
    int block_nesting_ = 0;

    bool failed_ = false;
    ParseError error_;

    // Parallel to tree_.expressions: the height of each expression's tree,
    // at most kMaxNestingDepth (deeper ones fail in add_expr).
    std::vector<std::uint8_t> expr_depth_;
    static_assert(kMaxNestingDepth <= 255, "expression heights are kept in a byte");

    // Scratch stacks for lists under construction (see flush()).
    std::vector<ExprId> expr_scratch_;
    std::vector<StmtId> stmt_scratch_;
    std::vector<Attribute> attr_scratch_;
    std::vector<Ident> ident_scratch_;
    std::vector<Param> param_scratch_;
    std::vector<StructMemberDecl> member_scratch_;
    std::vector<SwitchClause> clause_scratch_;
    std::vector<CaseSelector> selector_scratch_;
};

}  // namespace trovik::wgsl::detail
