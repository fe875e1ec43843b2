#pragma once
// The expressions of #if and #elif: 64-bit signed integers (decimal and
// hexadecimal literals), names resolved through the define map,
// defined(NAME), "!", parentheses, the six comparisons, "&", "|", "&&" and
// "||". A value is true when it is not 0.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "preprocess/options.h"

namespace trovik::preprocess {

struct ExprToken {
    enum class Kind { Ident, Number, LParen, RParen, Not, AndAnd, OrOr, BitAnd, BitOr, Eq, Ne, Lt, Gt, Le, Ge };

    Kind kind = Kind::Number;
    std::string text;        // Ident only
    std::int64_t value = 0;  // Number only

    static ExprToken ident(std::string text) { return {Kind::Ident, std::move(text), 0}; }
    static ExprToken number(std::int64_t value) { return {Kind::Number, {}, value}; }
    static ExprToken op(Kind kind) { return {kind, {}, 0}; }

    // Same kind and, for names and numbers, the same text or value.
    friend bool operator==(const ExprToken& a, const ExprToken& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Ident) return a.text == b.text;
        if (a.kind == Kind::Number) return a.value == b.value;
        return true;
    }
};

// The text that messages show for a token: a name as written, a number in
// decimal, an operator as its symbol.
std::string fmt_token(const ExprToken& token);

// Splits an expression into tokens, or gives the message of the first
// character or literal that cannot be read.
std::expected<std::vector<ExprToken>, std::string> tokenize_expression(std::string_view expression);

// One evaluation over a token list. Each level reads its operands left to
// right and evaluates all of them ("&&" and "||" do not skip their right
// side), and moves `pos` past what it read.
class ExprParser {
public:
    using Value = std::expected<std::int64_t, std::string>;

    // Parentheses nested deeper than this end the evaluation with an error
    // instead of exhausting the stack.
    static constexpr int max_nesting = 256;

    ExprParser(const std::vector<ExprToken>& tokens, const DefineMap& defines) : tokens_(tokens), defines_(defines) {}

    Value parse_or();
    Value parse_and();
    Value parse_bit_or();
    Value parse_comparison();
    Value parse_bit_and();
    Value parse_primary();
    // Consumes one token; an error unless it equals `expected`.
    std::expected<void, std::string> expect_token(const ExprToken& expected);

    // The value of a name written in the expression.
    Value resolve_identifier(const std::string& name) const;

    std::size_t pos() const { return pos_; }

private:
    const ExprToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    bool next_is(ExprToken::Kind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

    const std::vector<ExprToken>& tokens_;
    const DefineMap& defines_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// Evaluates the text after #if or #elif over the define map: true, false,
// or the message to report at the directive's line.
std::expected<bool, std::string> evaluate_condition(std::string_view expression, const DefineMap& defines);

}  // namespace trovik::preprocess
