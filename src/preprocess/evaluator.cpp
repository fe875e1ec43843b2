/*
 * Evaluates #if and #elif conditions in two passes: tokenize_expression turns the text into
 * ExprTokens, then ExprParser reads them by recursive descent from parse_or down to parse_primary.
 * There is one function per precedence level, and all of them share the parser's position in the
 * token list. From loosest to tightest the levels are "||", "&&", "|", a single comparison, "&",
 * then a primary with its leading "!"s. Names are looked up in the define map by
 * resolve_identifier. evaluate_condition ties these together and rejects any tokens left after the
 * outermost level.
 */
#include "preprocess/evaluator.h"

#include <fmt/format.h>

#include <limits>
#include <optional>

#include "preprocess/text.h"

namespace trovik::preprocess {
namespace {

using Kind = ExprToken::Kind;

// The largest int64 value, held unsigned, so the digit loops can test for overflow before
// multiplying; a negative decimal may reach one more than this.
constexpr std::uint64_t max_value = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// Cap on the chain of define-to-define lookups in resolve_identifier, after which the name is
// reported as circular.
constexpr int max_lookups = 100;

// Messages the tokenizer shares for a hex literal with no digits and for a literal above the
// 64-bit signed range.
constexpr std::string_view empty_digits = "cannot parse integer from empty string";
constexpr std::string_view too_large = "number too large to fit in target type";

// Value of a hexadecimal digit of either case, or -1 for any other byte; the tokenizer uses the -1
// to end a hex literal.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits of `digits` in `base` as a non-negative 64-bit signed value;
// nothing when the value does not fit.
std::optional<std::int64_t> read_unsigned(std::string_view digits, unsigned base) {
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto d = static_cast<std::uint64_t>(hex_digit(c));
        // Checks that value * base + d stays at or below max_value before computing it. For base
        // 16, "7FFFFFFFFFFFFFFF" fits, while "8000000000000000" fails at its last digit, so a hex
        // literal never wraps to a negative number.
        if (value > (max_value - d) / base) return std::nullopt;
        value = value * base + d;
    }
    return static_cast<std::int64_t>(value);
}

// A value text that is a whole decimal integer: an optional sign, then
// digits and nothing else, within the 64-bit signed range.
std::optional<std::int64_t> read_decimal_text(std::string_view text) {
    bool negative = false;
    // A single leading sign is accepted; a text that is only a sign is rejected below as empty.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    // A negative value may reach 2^63 so that int64's minimum can be written; for
    // "-9223372036854775808" the loop ends at max_value + 1, which cannot be negated as a positive
    // int64 and so is returned as the minimum directly.
    const std::uint64_t limit = negative ? max_value + 1 : max_value;
    for (char c : text) {
        // Any byte other than a digit, including a blank around the number, makes the whole text
        // not a number.
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Same pre-multiplication test as read_unsigned: with the limit 9223372036854775807 and
        // value 922337203685477580, a last digit 7 passes because (limit - 7) / 10 equals value,
        // but 8 fails.
        if (value > (limit - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    if (!negative) return static_cast<std::int64_t>(value);
    if (value == max_value + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(value);
}

// The whole character that starts at `text[i]`, for messages. A byte that
// does not start a well-formed UTF-8 sequence is shown as U+FFFD so that
// messages stay valid text.
std::string_view character_at(std::string_view text, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    length = 1;
    if (b0 < 0x80) return text.substr(i, 1);
    // Sequence length from the lead byte's high bits; a continuation byte (0x80..0xBF) gives 0 and
    // is shown as the replacement.
    std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    // The replacement also stands for a sequence cut off by the end of the text; `length` then
    // stays 1.
    if (n == 0 || i + n > text.size()) return "\xEF\xBF\xBD";
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "\xEF\xBF\xBD";
    }
    // Only a lead byte followed by enough continuation bytes is shown as itself, all n bytes long.
    length = n;
    return text.substr(i, n);
}

}  // namespace

std::string fmt_token(const ExprToken& token) {
    switch (token.kind) {
        case Kind::Ident: return token.text;
        case Kind::Number: return fmt::format("{}", token.value);
        case Kind::LParen: return "(";
        case Kind::RParen: return ")";
        case Kind::Not: return "!";
        case Kind::AndAnd: return "&&";
        case Kind::OrOr: return "||";
        case Kind::BitAnd: return "&";
        case Kind::BitOr: return "|";
        case Kind::Eq: return "==";
        case Kind::Ne: return "!=";
        case Kind::Lt: return "<";
        case Kind::Gt: return ">";
        case Kind::Le: return "<=";
        case Kind::Ge: return ">=";
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

std::expected<std::vector<ExprToken>, std::string> tokenize_expression(std::string_view s) {
    std::vector<ExprToken> tokens;
    std::size_t i = 0;
    const std::size_t n = s.size();
    // True when the byte after the current one is `c`; used to pick the two-byte operators.
    auto next_is = [&](char c) { return i + 1 < n && s[i + 1] == c; };
    while (i < n) {
        const char c = s[i];
        switch (c) {
            // Blanks, line breaks included, only separate tokens.
            case ' ': case '\t': case '\n': case '\r':
                ++i;
                continue;
            case '(': tokens.push_back(ExprToken::op(Kind::LParen)); ++i; continue;
            case ')': tokens.push_back(ExprToken::op(Kind::RParen)); ++i; continue;
            case '!':
                // Each operator takes its two-byte form when the next byte completes it, so "!="
                // is one Ne token and "!!" is two Not tokens.
                tokens.push_back(ExprToken::op(next_is('=') ? Kind::Ne : Kind::Not));
                i += next_is('=') ? 2 : 1;
                continue;
            case '&':
                tokens.push_back(ExprToken::op(next_is('&') ? Kind::AndAnd : Kind::BitAnd));
                i += next_is('&') ? 2 : 1;
                continue;
            case '|':
                tokens.push_back(ExprToken::op(next_is('|') ? Kind::OrOr : Kind::BitOr));
                i += next_is('|') ? 2 : 1;
                continue;
            case '<':
                tokens.push_back(ExprToken::op(next_is('=') ? Kind::Le : Kind::Lt));
                i += next_is('=') ? 2 : 1;
                continue;
            case '>':
                tokens.push_back(ExprToken::op(next_is('=') ? Kind::Ge : Kind::Gt));
                i += next_is('=') ? 2 : 1;
                continue;
            case '=':
                if (next_is('=')) {
                    tokens.push_back(ExprToken::op(Kind::Eq));
                    i += 2;
                    continue;
                }
                // A single "=" falls through to the checks below, matches none of them, and is
                // reported as an unexpected character.
                break;  // a single "=" is not part of the language
            default:
                break;
        }
        // A hex literal after "0x" or "0X" ends at the first non-hex byte, so "0x1g" is the number
        // 1 followed by the name g. Since '-' is not a token, a literal is never negative.
        if (c == '0' && (next_is('x') || next_is('X'))) {
            i += 2;
            const std::size_t start = i;
            while (i < n && hex_digit(s[i]) >= 0) ++i;
            const std::string_view digits = s.substr(start, i - start);
            if (digits.empty()) return std::unexpected(fmt::format("invalid hex number: {}", empty_digits));
            const std::optional<std::int64_t> value = read_unsigned(digits, 16);
            if (!value) return std::unexpected(fmt::format("invalid hex number: {}", too_large));
            tokens.push_back(ExprToken::number(*value));
            continue;
        }
        // A decimal run stops at the first non-digit, so "12ab" reads as the number 12 followed by
        // the name ab; a leading 0 does not make it octal.
        if (is_digit(c)) {
            const std::size_t start = i;
            while (i < n && is_digit(s[i])) ++i;
            const std::optional<std::int64_t> value = read_unsigned(s.substr(start, i - start), 10);
            if (!value) return std::unexpected(fmt::format("invalid number: {}", too_large));
            tokens.push_back(ExprToken::number(*value));
            continue;
        }
        // A name starts with a letter or an underscore; its later bytes follow is_identifier_byte.
        if (c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const std::size_t start = i;
            while (i < n && is_identifier_byte(s[i])) ++i;
            tokens.push_back(ExprToken::ident(std::string(s.substr(start, i - start))));
            continue;
        }
        // Anything else ends tokenizing, and the message shows the offending character whole, even
        // when it takes several bytes.
        std::size_t length = 0;
        const std::string_view shown = character_at(s, i, length);
        return std::unexpected(fmt::format("unexpected character '{}' in expression", shown));
    }
    return tokens;
}

// Lowest level. Without any "||" the operand's value passes through as it is, so "5" stays 5; with
// one, the result is 0 or 1. Every operand is parsed, so an error in any of them ends the
// evaluation even after a true operand.
ExprParser::Value ExprParser::parse_or() {
    Value first = parse_and();
    if (!first) return first;
    if (!next_is(Kind::OrOr)) return first;
    bool any = *first != 0;
    while (next_is(Kind::OrOr)) {
        ++pos_;
        Value operand = parse_and();
        if (!operand) return operand;
        any = any || *operand != 0;
    }
    return any ? 1 : 0;
}

// Same shape as parse_or, for "&&": "2 && 3" gives 1, while "2" alone gives 2.
ExprParser::Value ExprParser::parse_and() {
    Value first = parse_bit_or();
    if (!first) return first;
    if (!next_is(Kind::AndAnd)) return first;
    bool all = *first != 0;
    while (next_is(Kind::AndAnd)) {
        ++pos_;
        Value operand = parse_bit_or();
        if (!operand) return operand;
        all = all && *operand != 0;
    }
    return all ? 1 : 0;
}

// "|" binds looser than the comparisons and "&" binds tighter, so "1 | 2 == 2" is 1 | (2 == 2),
// and "3 == 3 & 1" is 3 == (3 & 1), which is 0.
ExprParser::Value ExprParser::parse_bit_or() {
    Value value = parse_comparison();
    if (!value) return value;
    std::int64_t result = *value;
    while (next_is(Kind::BitOr)) {
        ++pos_;
        Value operand = parse_comparison();
        if (!operand) return operand;
        result |= *operand;
    }
    return result;
}

// Reads at most one comparison. In "1 < 2 < 3" the second "<" is left unread here, and
// evaluate_condition then reports it as an unexpected token after the expression. A comparison
// always yields 0 or 1.
ExprParser::Value ExprParser::parse_comparison() {
    Value left = parse_bit_and();
    if (!left) return left;
    const ExprToken* op = peek();
    if (op == nullptr) return left;
    switch (op->kind) {
        case Kind::Eq: case Kind::Ne: case Kind::Lt: case Kind::Gt: case Kind::Le: case Kind::Ge:
            break;
        default:
            return left;
    }
    const Kind kind = op->kind;
    ++pos_;
    Value right = parse_bit_and();
    if (!right) return right;
    const std::int64_t l = *left;
    const std::int64_t r = *right;
    bool holds = false;
    switch (kind) {
        case Kind::Eq: holds = l == r; break;
        case Kind::Ne: holds = l != r; break;
        case Kind::Lt: holds = l < r; break;
        case Kind::Gt: holds = l > r; break;
        case Kind::Le: holds = l <= r; break;
        // Ge is the only kind that can reach here, because the first switch let only the six
        // comparison kinds through.
        default: holds = l >= r; break;
    }
    return holds ? 1 : 0;
}

ExprParser::Value ExprParser::parse_bit_and() {
    Value value = parse_primary();
    if (!value) return value;
    std::int64_t result = *value;
    while (next_is(Kind::BitAnd)) {
        ++pos_;
        Value operand = parse_primary();
        if (!operand) return operand;
        result &= *operand;
    }
    return result;
}

// Tightest level: leading "!"s, then a number, a parenthesised expression, defined(NAME) or a
// name. The "!"s apply only to this primary, so "!0 & 2" is (!0) & 2, which is 0.
ExprParser::Value ExprParser::parse_primary() {
    // A run of "!" is counted instead of recursed into, so that any number
    // of them is safe; each one negates the primary that follows.
    std::size_t nots = 0;
    while (next_is(Kind::Not)) {
        ++nots;
        ++pos_;
    }
    const ExprToken* token = peek();
    // Reached for an empty expression or one that ends after an operator, such as "1 &&".
    if (token == nullptr) return std::unexpected(std::string("unexpected end of expression"));
    ++pos_;

    std::int64_t value = 0;
    switch (token->kind) {
        case Kind::Number:
            value = token->value;
            break;
        case Kind::LParen: {
            // depth_ counts the open parentheses on the current path and is checked before
            // recursing, so the 257th nested "(" gives the error without a deeper call.
            if (depth_ >= max_nesting) {
                return std::unexpected(fmt::format("expression nested too deeply (more than {} parentheses)", max_nesting));
            }
            ++depth_;
            Value inner = parse_or();
            --depth_;
            if (!inner) return inner;
            // The inner expression must be followed by ")"; "(1 2)" stops at 2 and fails here with
            // "expected ')', got '2'".
            if (auto closed = expect_token(ExprToken::op(Kind::RParen)); !closed) return std::unexpected(closed.error());
            value = *inner;
            break;
        }
        case Kind::Ident:
            // The name "defined" is always the operator and needs parentheses: "defined X" fails
            // with "expected '(', got 'X'". Only presence in the map counts, so a name defined as
            // 0 still gives 1.
            if (token->text == "defined") {
                if (auto open = expect_token(ExprToken::op(Kind::LParen)); !open) return std::unexpected(open.error());
                const ExprToken* name = peek();
                if (name == nullptr || name->kind != Kind::Ident) {
                    return std::unexpected(std::string("expected identifier after 'defined('"));
                }
                ++pos_;
                if (auto closed = expect_token(ExprToken::op(Kind::RParen)); !closed) return std::unexpected(closed.error());
                value = defines_.contains(name->text) ? 1 : 0;
            } else {
                Value resolved = resolve_identifier(token->text);
                if (!resolved) return resolved;
                value = *resolved;
            }
            break;
        default:
            return std::unexpected(fmt::format("unexpected token '{}' in expression", fmt_token(*token)));
    }
    // Each "!" maps any nonzero value to 0 and 0 to 1, so "!!5" is 1.
    for (std::size_t k = 0; k < nots; ++k) value = value == 0 ? 1 : 0;
    return value;
}

// The token is consumed whether or not it matches.
std::expected<void, std::string> ExprParser::expect_token(const ExprToken& expected) {
    const ExprToken* token = peek();
    if (token == nullptr) return std::unexpected(fmt::format("expected '{}', got end of expression", fmt_token(expected)));
    ++pos_;
    if (!(*token == expected)) {
        return std::unexpected(fmt::format("expected '{}', got '{}'", fmt_token(expected), fmt_token(*token)));
    }
    return {};
}

// Follows a chain of defines: a missing name gives 0, an empty value gives 1, and a value that is
// a whole decimal number gives that number. Any other value is looked up, untrimmed, as a name in
// turn. With A defined as B and B as 7, A resolves to 7 on the second lookup.
ExprParser::Value ExprParser::resolve_identifier(const std::string& name) const {
    if (defines_.empty()) return 0;
    std::string_view current = name;
    for (int lookups = 1;; ++lookups) {
        const auto it = defines_.find(current);
        if (it == defines_.end()) return 0;
        const std::string& text = it->second;
        if (text.empty()) return 1;
        if (const std::optional<std::int64_t> number = read_decimal_text(text)) return *number;
        // Checked only after a value has failed to resolve, so a chain whose number is found on
        // the 100th lookup still resolves; the message names the identifier first asked for.
        if (lookups >= max_lookups) return std::unexpected(fmt::format("circular define resolution for '{}'", name));
        current = text;
    }
}

// Tokenizing errors come first, so no name is looked up for a text that does not tokenize.
std::expected<bool, std::string> evaluate_condition(std::string_view expression, const DefineMap& defines) {
    auto tokens = tokenize_expression(expression);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    ExprParser parser(*tokens, defines);
    ExprParser::Value value = parser.parse_or();
    if (!value) return std::unexpected(std::move(value.error()));
    // Tokens left after the outermost level, such as the ")" of "1)" or a second comparison, are
    // an error rather than being ignored.
    if (parser.pos() < tokens->size()) {
        return std::unexpected(fmt::format("unexpected token '{}' after expression", fmt_token((*tokens)[parser.pos()])));
    }
    // Any nonzero result is true, negative ones included.
    return *value != 0;
}

}  // namespace trovik::preprocess
