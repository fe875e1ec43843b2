#pragma once
// Splits WGSL source into tokens and comments. Template-list delimiters are
// already told apart from comparison and shift operators: a '<' or '>' that
// opens or closes a template list is a TemplateArgsStart / TemplateArgsEnd
// token.
//
// The lexer runs a stretch at a time, ahead of its reader: it keeps only a
// window of tokens, which the reader drops from the front as it consumes
// them. A large text's tokens are never all alive at once; only the window
// is, a few thousand tokens, and longer only while a '<' is still
// undecided (the '>' that would close it may lie further ahead).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "wgsl/parse_error.h"
#include "wgsl/parse_options.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/template_lists.h"
#include "wgsl/token.h"
#include "wgsl/utf8.h"

namespace trovik::wgsl {

// Fails on invalid UTF-8, a null character, a character that starts no
// token, a malformed numeric literal, an unterminated block comment, a
// reserved word, or an identifier starting with "__".
class Lexer {
public:
    // Comments are appended to `comments`, in source order, as they are
    // passed.
    Lexer(std::string_view source, const ParseOptions& options, std::vector<Comment>& comments);

    // The window: tokens lexed and not yet dropped, token(0) to
    // token(size() - 1). The first settled() of them are final; a '<'
    // after them may still turn out to open a template list. Once the text
    // is used up (or on an error) the window ends with one EndOfFile token
    // and all of it is settled.
    const Token& token(std::size_t i) const { return buf_[i]; }
    Token& token(std::size_t i) { return buf_[i]; }
    std::size_t size() const { return count_; }
    std::size_t settled() const { return settled_; }

    // Drops the first `drop` tokens of the window (settled ones), then lexes
    // on until `need` tokens are settled or the text is used up. False on a
    // lex error.
    bool refill(std::size_t drop, std::size_t need);
    // Lexes the rest of the text without keeping its tokens, to find
    // whether it holds an error.
    void drain();

    bool failed() const { return failed_; }
    bool done() const { return done_; }
    ParseError take_error() { return std::move(error_); }
    // Where the last token before the end of the text ends (0 if none).
    std::uint32_t last_token_end() const { return last_token_end_; }

private:
    // How many tokens a refill lexes at least: enough that refills are
    // rare, few enough that the window stays in cache.
    static constexpr std::size_t kStretch = 2048;

    void drop_front(std::size_t count);
    void lex_until(std::size_t size);  // until the window holds `size` tokens or the text ends
    void finish();
    void update_settled();

    char at(std::uint32_t i) const { return i < src_.size() ? src_[i] : '\0'; }
    bool fail(std::string message, std::uint32_t start, std::uint32_t end, std::string label);
    bool decode(std::uint32_t i, DecodedChar& out);
    [[gnu::always_inline]] void push(TokenKind kind, std::uint32_t start, std::uint32_t end,
                                     std::uint8_t flags = 0) {
        if (count_ == buf_.size()) [[unlikely]] grow();
        buf_[count_++] = Token{kind, flags, start, end};
    }
    void grow();
    [[gnu::always_inline]] bool step();
    [[gnu::always_inline]] bool punct(TokenKind kind, std::uint32_t length) {
        push(kind, pos_, pos_ + length);
        pos_ += length;
        return true;
    }
    [[gnu::always_inline]] bool assign_op(TokenKind kind, std::uint32_t length = 2);
    bool after_word() const;
    [[gnu::always_inline]] bool less_than();
    [[gnu::always_inline]] bool greater_than();
    [[gnu::always_inline]] bool line_comment();
    bool block_comment();
    bool skip_ident_continue();
    bool word();
    std::uint32_t skip_digits(std::uint32_t i) const;
    std::uint32_t skip_hex_digits(std::uint32_t i) const;
    bool number();
    bool malformed_number(std::uint32_t start, std::uint32_t from);

    std::string_view src_;
    const ParseOptions& options_;
    std::vector<Comment>& comments_;
    std::uint32_t pos_ = 0;
    std::vector<Token> buf_;   // the window is its first count_ tokens
    std::size_t count_ = 0;
    std::size_t base_ = 0;     // how many tokens were dropped before buf_[0]
    std::size_t settled_ = 0;  // see settled()
    Token last_dropped_;       // the newest dropped token, while the window is empty
    std::uint32_t last_token_end_ = 0;
    bool done_ = false;
    bool failed_ = false;
    TemplateListTracker templates_;  // indices count dropped tokens too
    ParseError error_;
};

struct LexedSource {
    std::vector<Token> tokens;      // ends with one EndOfFile token
    std::vector<Comment> comments;  // in source order
};

// Lexes the whole text at once.
std::expected<LexedSource, ParseError> lex(std::string_view source, const ParseOptions& options = {});

}  // namespace trovik::wgsl
