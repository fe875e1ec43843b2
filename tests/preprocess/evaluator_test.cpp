/*
 * Checks evaluate_condition, which evaluates a preprocessor condition against a DefineMap, and the
 * token helpers fmt_token and tokenize_expression. Most tests hand a table of Row cases to check.
 * For each case, check runs the expression and compares either the truth value or the exact error
 * text. The tables fix operator precedence, decimal and hexadecimal literals, how names resolve
 * through chains of defines and where that stops, how defined() behaves, the wording of each
 * message and the bound on parenthesis nesting.
 */
#include "preprocess/evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace trovik::preprocess {
namespace {

// A result is either the truth value or the exact message.
using Expected = std::variant<bool, std::string>;

// One case: the condition text, the defines it sees, and either the expected truth value or the
// exact expected error message.
struct Row {
    std::string expression;
    DefineMap defines;
    Expected expected;
};

// Runs the rows in order. An ASSERT stops the whole test at the first row whose outcome is of the
// wrong kind, while an EXPECT mismatch is reported and the next row still runs.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const auto result = evaluate_condition(row.expression, row.defines);
        if (std::holds_alternative<bool>(row.expected)) {
            // The streamed detail is built only when the assertion fails, so error() is read here
            // only when there is no value, and *result below only when there is one.
            ASSERT_TRUE(result.has_value()) << "'" << row.expression << "': " << result.error();
            EXPECT_EQ(*result, std::get<bool>(row.expected)) << "'" << row.expression << "'";
        } else {
            ASSERT_FALSE(result.has_value()) << "'" << row.expression << "' gave " << *result;
            EXPECT_EQ(result.error(), std::get<std::string>(row.expected)) << "'" << row.expression << "'";
        }
    }
}

// Comparisons and logical operators yield 1 or 0, as the == 1 and == 0 rows show. The rows fix
// precedence: && is tighter than ||, | is looser than == and & is tighter than ==. For example, 2
// | 1 == 1 is 2 | 1 = 3, which is true; reading it as (2 | 1) == 1 would give 3 == 1, which is
// false.
TEST(Evaluator, LiteralsAndOperators) {
    check({
        {"1", {}, true},
        {"0", {}, false},
        {"010", {}, true},
        {"010 == 10", {}, true},  // a leading 0 stays decimal
        {"0x10 == 16", {}, true},
        {"0XfF == 255", {}, true},
        {"9223372036854775807 == 0x7FFFFFFFFFFFFFFF", {}, true},
        {"(5) == 5", {}, true},
        {"(5 && 1) == 1", {}, true},
        {"(5 || 0) == 1", {}, true},
        {"(0 || 0) == 0", {}, true},
        {"5 && 0", {}, false},
        {"!0", {}, true},
        {"!5", {}, false},
        {"!!5", {}, true},
        {"!!!5", {}, false},
        {"(!5) == 0", {}, true},
        {"(6 & 3) == 2", {}, true},
        {"(6 | 1) == 7", {}, true},
        {"1 != 2", {}, true},
        {"2 < 1", {}, false},
        {"2 > 1", {}, true},
        {"1 <= 1", {}, true},
        {"1 >= 2", {}, false},
        {"(1 < 2) < 3", {}, true},
        {" \t\r\n1\n", {}, true},
        {"1&&1", {}, true},
        {"0||1", {}, true},
        {"2 | 1 == 1", {}, true},  // "|" is looser than "==": 2 | (1 == 1) = 3
        {"2 & 1 == 0", {}, true},  // "&" is tighter: (2 & 1) == 0
        {"1 || 0 && 0", {}, true},  // "&&" binds tighter than "||"
    });
}

// A define's value counts as a number only when it is an optionally signed decimal that fits. Any
// other text, hexadecimal and text with blanks included, is looked up again as a name, and an
// undefined name is false. An empty value counts as 1.
TEST(Evaluator, NamesResolveThroughTheDefineMap) {
    const DefineMap chain = [] {
        DefineMap m;
        // Each of N0 to N98 maps to the next name, so resolving starts at N0 and walks the chain
        // one lookup per name.
        for (int i = 0; i < 99; ++i) m["N" + std::to_string(i)] = "N" + std::to_string(i + 1);
        m["N99"] = "7";  // reached by the 100th lookup
        return m;
    }();
    DefineMap too_long = chain;
    too_long["N99"] = "N100";
    too_long["N100"] = "7";  // would need a 101st lookup

    // A chain longer than the lookup bound is reported with the same message as a true loop. The
    // message names the name written in the expression, not the point where the loop closes: A ->
    // B -> A reports 'A'. The A || 1 row fails even though its right side is 1. defined is matched
    // case-sensitively, so Defined is an ordinary name.
    check({
        {"UNDEFINED", {}, false},
        {"X", {{"X", ""}}, true},
        {"X == 1", {{"X", ""}}, true},
        {"X", {{"X", "-1"}}, true},
        {"X < 0", {{"X", "-1"}}, true},
        {"X == 5", {{"X", "+5"}}, true},
        {"X < 0", {{"X", "-9223372036854775808"}}, true},
        {"X", {{"X", "0"}}, false},
        {"X", {{"X", "A"}, {"A", "3"}}, true},
        {"X", {{"X", "0x10"}}, false},  // a hexadecimal text is a name
        {"X == 16", {{"X", "0x10"}, {"0x10", "16"}}, true},
        {"X", {{"X", " 1"}}, false},  // white space makes it a name
        {"X", {{"X", "1 + 1"}}, false},
        {"X", {{"X", "-"}}, false},
        {"X", {{"X", "99999999999999999999"}}, false},  // out of range: a name
        {"X & 4 == 4", {{"X", "6"}}, true},
        {"X & 4 == 4", {{"X", "3"}}, false},
        {"N0 == 7", chain, true},
        {"N0", too_long, std::string("circular define resolution for 'N0'")},
        {"X", {{"X", "X"}}, std::string("circular define resolution for 'X'")},
        {"A || 1", {{"A", "B"}, {"B", "A"}}, std::string("circular define resolution for 'A'")},
        {"defined(X)", {{"X", "X"}}, true},  // defined() does not resolve
        {"defined(X)", {{"X", ""}}, true},
        {"defined(Y)", {{"X", ""}}, false},
        {"defined ( X )", {{"X", "0"}}, true},
        {"!defined(X) && defined(Y)", {{"Y", "0"}}, true},
        {"Defined(X)", {{"X", ""}}, std::string("unexpected token '(' after expression")},
    });
}

// Numbers in messages are printed by fmt_token in decimal, so 0x20 appears as '32' and 0x1F as
// '31'. Unsupported characters are quoted as whole UTF-8 characters rather than single bytes.
// 9223372036854775808 is one past the largest signed 64-bit value and overflows, but leading zeros
// alone do not. 1a needs no separator: it splits into the number 1 and the name a.
TEST(Evaluator, Messages) {
    check({
        {"", {}, std::string("unexpected end of expression")},
        {"1 &&", {}, std::string("unexpected end of expression")},
        {"!", {}, std::string("unexpected end of expression")},
        {"(", {}, std::string("unexpected end of expression")},
        {"1 2", {}, std::string("unexpected token '2' after expression")},
        {"0x10 0x20", {}, std::string("unexpected token '32' after expression")},
        {"1 == 2 == 3", {}, std::string("unexpected token '==' after expression")},
        {"(1 == 2) == 0", {}, true},
        {"1)", {}, std::string("unexpected token ')' after expression")},
        {")", {}, std::string("unexpected token ')' in expression")},
        {"&& 1", {}, std::string("unexpected token '&&' in expression")},
        {"1 || <", {}, std::string("unexpected token '<' in expression")},
        {"1 // note", {}, std::string("unexpected character '/' in expression")},
        {"-1", {}, std::string("unexpected character '-' in expression")},
        {"1 + 1", {}, std::string("unexpected character '+' in expression")},
        {"2 * 3", {}, std::string("unexpected character '*' in expression")},
        {"~0", {}, std::string("unexpected character '~' in expression")},
        {"1 ^ 1", {}, std::string("unexpected character '^' in expression")},
        {"X = 1", {}, std::string("unexpected character '=' in expression")},
        {"'a'", {}, std::string("unexpected character ''' in expression")},
        {"1\v", {}, std::string("unexpected character '\v' in expression")},
        {"\xC3\xA9", {}, std::string("unexpected character '\xC3\xA9' in expression")},
        {"1\xC2\xA0", {}, std::string("unexpected character '\xC2\xA0' in expression")},
        {"\xFF", {}, std::string("unexpected character '\xEF\xBF\xBD' in expression")},
        // the whole expression is tokenized first
        {") ) $", {}, std::string("unexpected character '$' in expression")},
        {"9223372036854775808", {}, std::string("invalid number: number too large to fit in target type")},
        {"0x8000000000000000", {}, std::string("invalid hex number: number too large to fit in target type")},
        {"0x", {}, std::string("invalid hex number: cannot parse integer from empty string")},
        {"0xg", {}, std::string("invalid hex number: cannot parse integer from empty string")},
        {"00000000000000000000000000001", {}, true},
        {"defined", {}, std::string("expected '(', got end of expression")},
        {"defined X", {}, std::string("expected '(', got 'X'")},
        {"defined(", {}, std::string("expected identifier after 'defined('")},
        {"defined(1)", {}, std::string("expected identifier after 'defined('")},
        {"defined(X", {}, std::string("expected ')', got end of expression")},
        {"defined(X Y)", {}, std::string("expected ')', got 'Y'")},
        {"(1", {}, std::string("expected ')', got end of expression")},
        {"(1 0x1F)", {}, std::string("expected ')', got '31'")},
        // both sides are always evaluated
        {"1 || (", {}, std::string("unexpected end of expression")},
        {"0 && X", {{"X", "X"}}, std::string("circular define resolution for 'X'")},
        {"1a", {}, std::string("unexpected token 'a' after expression")},
    });
}

// max_nesting parentheses around a literal still evaluate, and 100000 must fail; only the phrase
// nested too deeply is checked, not the whole message. The 100000 leading ! give true because the
// count is even, so each pair cancels.
TEST(Evaluator, NestingIsBounded) {
    const int limit = ExprParser::max_nesting;
    const std::string ok = std::string(limit, '(') + "1" + std::string(limit, ')');
    check({{ok, {}, true}});

    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const auto result = evaluate_condition(deep, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("nested too deeply"), std::string::npos) << result.error();

    // "!" needs no nesting depth at all.
    check({{std::string(100000, '!') + "1", {}, true}});
}

// fmt_token prints identifiers as written, numbers in signed decimal and operators as their
// symbols.
TEST(Evaluator, TokenText) {
    const std::vector<std::pair<ExprToken, std::string>> rows = {
        {ExprToken::ident("abc"), "abc"}, {ExprToken::number(255), "255"},
        {ExprToken::number(-3), "-3"},    {ExprToken::op(ExprToken::Kind::LParen), "("},
        {ExprToken::op(ExprToken::Kind::RParen), ")"}, {ExprToken::op(ExprToken::Kind::Not), "!"},
        {ExprToken::op(ExprToken::Kind::AndAnd), "&&"}, {ExprToken::op(ExprToken::Kind::OrOr), "||"},
        {ExprToken::op(ExprToken::Kind::BitAnd), "&"}, {ExprToken::op(ExprToken::Kind::BitOr), "|"},
        {ExprToken::op(ExprToken::Kind::Eq), "=="}, {ExprToken::op(ExprToken::Kind::Ne), "!="},
        {ExprToken::op(ExprToken::Kind::Lt), "<"},  {ExprToken::op(ExprToken::Kind::Gt), ">"},
        {ExprToken::op(ExprToken::Kind::Le), "<="}, {ExprToken::op(ExprToken::Kind::Ge), ">="},
    };
    for (const auto& [token, text] : rows) EXPECT_EQ(fmt_token(token), text);

    // Operators are matched longest first: !=! becomes != then !, <=< becomes <= then <, &&&
    // becomes && then &, and ||| becomes || then |. 07 is read as decimal 7 and 0x1F as 31.
    auto tokens = tokenize_expression("a1_ 0x1F 07 !=!<=<>=>&&&||| ()");
    ASSERT_TRUE(tokens.has_value());
    using K = ExprToken::Kind;
    const std::vector<ExprToken> expected = {
        ExprToken::ident("a1_"), ExprToken::number(31), ExprToken::number(7), ExprToken::op(K::Ne),
        ExprToken::op(K::Not),   ExprToken::op(K::Le),  ExprToken::op(K::Lt), ExprToken::op(K::Ge),
        ExprToken::op(K::Gt),    ExprToken::op(K::AndAnd), ExprToken::op(K::BitAnd), ExprToken::op(K::OrOr),
        ExprToken::op(K::BitOr), ExprToken::op(K::LParen), ExprToken::op(K::RParen),
    };
    EXPECT_EQ(*tokens, expected);
}

}  // namespace
}  // namespace trovik::preprocess
