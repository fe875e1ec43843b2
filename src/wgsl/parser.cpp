#include "wgsl/parser.h"

#include <algorithm>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "wgsl/lexer.h"
#include "wgsl/parser_impl.h"

namespace trovik::wgsl {

namespace detail {

Parser::Parser(SyntaxTree& tree, const ParseOptions& options)
    : tree_(tree), options_(options), lexer_(tree.source_text(), options, tree.comments) {
    // Sizes from the text, a little above what dense shaders need (at
    // most a token per two bytes; about 0.3 expressions, 0.3 expression
    // operand words, 0.25 identifiers, 0.1 statements and 0.2 statement
    // operand words per token), so that the arenas rarely grow:
    // growing touches both the old and the new block. Reserved room that
    // stays unused is never touched.
    const std::size_t n = tree.source_size / 2 + 1;
    tree_.expressions.reserve(n * 3 / 8, n * 3 / 8);
    expr_depth_.reserve(n * 3 / 8);
    tree_.statements.reserve(n / 8, n / 5);
    tree_.templated_idents.reserve(n * 2 / 7);
    tree_.expr_lists.reserve(n / 7);
    tree_.stmt_lists.reserve(n / 10);
    tree_.params.reserve(n / 20);
    tree_.decls.reserve(n / 32);
    more(1);
}

void Parser::more(std::size_t count) {
    if (!lexer_.refill(pos_, pos_ + count)) failed_ = true;
    pos_ = 0;
}

bool Parser::parse() {
    if (parse_translation_unit()) return true;
    // A lex error further on is reported before a parse error here.
    lexer_.drain();
    if (lexer_.failed()) error_ = lexer_.take_error();
    return false;
}

std::string Parser::found_text(const Token& t) const {
    switch (t.kind) {
    case TokenKind::EndOfFile:
        return "end of file";
    case TokenKind::Ident:
    case TokenKind::IntLiteral:
    case TokenKind::FloatLiteral: {
        std::string_view text = std::string_view(*tree_.source).substr(t.start, t.end - t.start);
        if (text.size() > 40) return fmt::format("'{}...'", text.substr(0, 40));
        return fmt::format("'{}'", text);
    }
    default:
        return std::string(token_kind_name(t.kind));
    }
}

void Parser::fail(Span span, std::string message, std::string label, std::string note) {
    if (failed_) return;
    failed_ = true;
    error_.message = std::move(message);
    error_.labels.push_back(Label{span, std::move(label)});
    if (!note.empty()) error_.notes.push_back(std::move(note));
}

void Parser::fail_expected(std::string_view what) {
    fail(span_of(cur()), fmt::format("expected {}, found {}", what, found_text(cur())), fmt::format("expected {}", what));
}

Span Parser::split_token(TokenKind rest) {
    Token& t = lexer_.token(pos_);
    Span first{t.start, t.start + 1};
    t.kind = rest;
    t.start += 1;
    prev_end_ = first.end;
    return first;
}

void Parser::fail_nesting(Nesting what, Span where) {
    if (what == Nesting::Expression) {
        fail(where, fmt::format("expression is nested too deeply: more than {} levels", kMaxNestingDepth),
             "nested too deeply");
    } else {
        fail(where, fmt::format("blocks are nested too deeply: more than {} levels", kMaxNestingDepth),
             "nested too deeply");
    }
}

void Parser::fail_expression_depth(Span span) {
    fail(span,
         fmt::format("expression is nested too deeply: more than {} levels of operators and operands",
                     kMaxNestingDepth),
         "nested too deeply", "split the expression into smaller parts with 'let' declarations");
}

ListRange<Comment> Parser::docs_before(std::uint32_t start) const {
    const auto& comments = tree_.comments;
    auto it = std::lower_bound(comments.begin(), comments.end(), prev_end_,
                               [](const Comment& c, std::uint32_t offset) { return c.span.start < offset; });
    std::uint32_t first = static_cast<std::uint32_t>(it - comments.begin());
    std::uint32_t run_first = first;
    std::uint32_t run_count = 0;
    for (std::uint32_t i = first; i < comments.size() && comments[i].span.end <= start; ++i) {
        const CommentKind k = comments[i].kind;
        if (k == CommentKind::DocLine || k == CommentKind::DocBlock) {
            if (run_count == 0) run_first = i;
            ++run_count;
        } else {
            run_count = 0;  // a plain comment between docs and the declaration detaches them
        }
    }
    return ListRange<Comment>{run_count == 0 ? 0 : run_first, run_count};
}

namespace {

// The node arenas and the big lists were reserved from the text size and
// are not fitted: past what was filled their pages were never touched and
// cost nothing, while a fitted copy would touch as much memory again as the
// arena holds, in a fresh block allocated while the reserved one is still
// held. Lists that grow by doubling from empty are small; one gives back
// its unused room when that is more than a thirty-second of it, below a
// megabyte (the room shares pages with other data).
constexpr std::size_t kFitLimitBytes = std::size_t{1} << 20;

template <class T>
void fit(std::vector<T>& v) {
    if (v.capacity() * sizeof(T) <= kFitLimitBytes && v.capacity() - v.size() > v.capacity() / 32) v.shrink_to_fit();
}

void fit_lists(SyntaxTree& tree) {
    fit(tree.attributes);
    fit(tree.diagnostic_controls);
    fit(tree.members);
}

}  // namespace

}  // namespace detail

std::expected<SyntaxTree, ParseError> parse_syntax(std::string_view source, const ParseOptions& options) {
    return parse_syntax(std::make_shared<const std::string>(source), options);
}

std::expected<SyntaxTree, ParseError> parse_syntax(std::shared_ptr<const std::string> source,
                                                   const ParseOptions& options) {
    const std::size_t length = source->size();
    return parse_syntax(std::move(source), length, options);
}

std::expected<SyntaxTree, ParseError> parse_syntax(std::shared_ptr<const std::string> source, std::size_t length,
                                                   const ParseOptions& options) {
    SyntaxTree tree;
    tree.source_size = std::min(length, source->size());
    tree.source = std::move(source);
    {
        // The parser lexes as it goes and keeps only a window of tokens.
        detail::Parser parser(tree, options);
        if (!parser.parse()) return std::unexpected(parser.take_error());
    }
    detail::fit_lists(tree);
    return tree;
}

}  // namespace trovik::wgsl
