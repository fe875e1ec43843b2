// Expression trees: precedence, associativity, operator-mixing rules,
// template lists and postfix forms.

#include <gtest/gtest.h>

#include <string>

#include "syntax_dump.h"
#include "wgsl/line_column.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

using testing::dump_expr;

// Parses `const x = <expr>;` and prints the initializer.
std::string expr_shape(const std::string& expr) {
    // The expression is placed as the initializer of a module-scope const, so one helper covers
    // every operator; the ';' it appends is why several error rows report "found ';'".
    const std::string source = "const x = " + expr + ";";
    auto tree = parse_syntax(source);
    // On failure only the message is returned, prefixed with "error: " and with no location, so
    // the tables compare message text alone and success and failure rows share one string column.
    if (!tree) return "error: " + tree.error().message;
    // std::get throws if the first declaration is not a ValueDecl; the helper relies on a
    // successful parse of "const x = ..." giving one at decls[0].
    const auto decl = std::get<ValueDecl>(tree->decls[0].node);
    // The dump is prefix form as the tables show: "(op lhs rhs)" for binaries, named nodes such as
    // neg, deref, addr, paren, index and call, and '.' for member access.
    return dump_expr(*tree, decl.initializer);
}

// One row of a table: the input text and either its expected dump or "error: " plus the expected
// message.
struct ShapeCase {
    const char* expr;
    const char* shape;
};

TEST(ParseExpressions, PrecedenceAndAssociativity) {
    // The cases fix precedence (e.g. "1 + 2 * 3" nests the product under '+') and left
    // associativity (e.g. "a - b - c" groups the first pair); "a--b" shows the "--" token
    // splitting into binary '-' and unary neg, giving (- a (neg b)).
    const ShapeCase cases[] = {
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"1 * 2 + 3", "(+ (* 1 2) 3)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a / b % c * d", "(* (% (/ a b) c) d)"},
        {"a + b * c - d / e", "(- (+ a (* b c)) (/ d e))"},
        {"a << b", "(<< a b)"},
        {"-a >> ~b", "(>> (neg a) (~ b))"},
        {"a + b < c * d", "(< (+ a b) (* c d))"},
        {"a << 1 == b", "(== (<< a 1) b)"},
        {"a < b && c >= d && e", "(&& (&& (< a b) (>= c d)) e)"},
        {"a || b || c != d", "(|| (|| a b) (!= c d))"},
        {"a & b & c", "(& (& a b) c)"},
        {"a | b", "(| a b)"},
        {"a ^ -b ^ c", "(^ (^ a (neg b)) c)"},
        {"!a", "(! a)"},
        {"-(-a)", "(neg (paren (neg a)))"},
        {"*&p", "(deref (addr p))"},
        {"- -a", "(neg (neg a))"},
        // Tokens that only split in expression position.
        {"--a", "(neg (neg a))"},
        {"a--b", "(- a (neg b))"},
        {"&&v", "(addr (addr v))"},
        {"(a & b) | c", "(| (paren (& a b)) c)"},
        {"(a < b) == c", "(== (paren (< a b)) c)"},
        {"a[1][i + 1]", "(index (index a 1) (+ i 1))"},
        {"s.v.xyz", "(. (. s v) xyz)"},
        {"f(1)[0].x", "(. (index (call f 1) 0) x)"},
        {"-a.b", "(neg (. a b))"},
        {"f()", "(call f)"},
        {"max(a, b,)", "(call max a b)"},
        {"vec3<f32>(1.0, 2.0, 3.0)", "(call vec3<f32> 1.0 2.0 3.0)"},
        {"array<vec3<f32>, 4>()", "(call array<vec3<f32>, 4>)"},
        {"bitcast<u32>(x)", "(call bitcast<u32> x)"},
        {"true != false", "(!= true false)"},
    };
    // Streaming c.expr into the failure output names the row that did not match.
    for (const ShapeCase& c : cases) EXPECT_EQ(expr_shape(c.expr), c.shape) << c.expr;
}

TEST(ParseExpressions, TemplateListsVersusComparisonsAndShifts) {
    // After an identifier, '<' is tried as the opening of a template list: "f(a<b, c>d)" takes
    // "a<b, c>" as one templated name, so 'd' is unexpected, while "f((a < b), c > d)" parses as
    // two comparisons because the parentheses end the first '<' early.
    const ShapeCase cases[] = {
        {"a < b > c", "error: expected ';', found 'c'"},  // `a<b>` is a template list
        {"a < b", "(< a b)"},
        {"a > b", "(> a b)"},
        {"a<b>(c)", "(call a<b> c)"},
        {"x >> 1", "(>> x 1)"},
        // Inside a template list the first '>' ends it, so a shift needs parentheses.
        {"array<u32, (1 >> 1)>()", "(call array<u32, (paren (>> 1 1))>)"},
        {"array<u32, 1 >> 1>()", "error: chained comparison: '>' cannot follow '>' without parentheses"},
        {"array<i32, select(2, 3, a > b)>()", "(call array<i32, (call select 2 3 (> a b))>)"},
        {"a < b || c > d", "(|| (< a b) (> c d))"},
        {"a <= b", "(<= a b)"},
        {"a < (b >= c)", "(< a (paren (>= b c)))"},
        {"vec2<i32>(1, 2) << vec2<u32>(1u)", "(<< (call vec2<i32> 1 2) (call vec2<u32> 1u))"},
        {"A<B<<C>()", "(call A<(<< B C)>)"},
        {"A<B<=C>()", "(call A<(<= B C)>)"},
        {"A<(B>=C)>()", "(call A<(paren (>= B C))>)"},
        {"a<b>=c", "error: expected ';', found '='"},
        {"f(a<b, c>d)", "error: expected ',' or ')', found 'd'"},
        {"f(a < b, c > d)", "error: expected ',' or ')', found 'd'"},
        {"f((a < b), c > d)", "(call f (paren (< a b)) (> c d))"},
        {"a[b<d]>()", "error: expected expression, found ')'"},
        {"array<f32,4>()[0]", "(index (call array<f32, 4>) 0)"},
        {"ptr<function, vec4<f32>,>", "ptr<function, vec4<f32>>"},
    };
    // Both parse and lex errors come back through expr_shape as "error: " strings, so the table
    // mixes them freely.
    for (const ShapeCase& c : cases) EXPECT_EQ(expr_shape(c.expr), c.shape) << c.expr;
}

// The message is stored without the "error: " prefix; the test adds it before comparing.
struct ErrorCase {
    const char* expr;
    const char* message;
};

TEST(ParseExpressions, OperatorMixingNeedsParentheses) {
    // Bitwise operators do not mix with each other or with arithmetic or comparisons, '&&' and
    // '||' do not mix, '<<' does not chain, and comparisons do not chain; the last rows are plain
    // syntax errors reported through the same helper.
    const ErrorCase cases[] = {
        {"a & b | c", "mixing '&' and '|' requires parentheses"},
        {"a | b ^ c", "mixing '|' and '^' requires parentheses"},
        {"a & b + c", "mixing '&' and '+' requires parentheses"},
        {"a + b & c", "mixing '+' and '&' requires parentheses"},
        {"a < b & c", "mixing '<' and '&' requires parentheses"},
        {"a && b || c", "mixing '&&' and '||' requires parentheses"},
        {"a || b && c", "mixing '||' and '&&' requires parentheses"},
        {"a && b & c", "mixing '&&' and '&' requires parentheses"},
        {"a << b << c", "mixing '<<' and '<<' requires parentheses"},
        {"a << b + c", "mixing '<<' and '+' requires parentheses"},
        {"a + b << c", "mixing '+' and '<<' requires parentheses"},
        {"a < b < c", "chained comparison: '<' cannot follow '<' without parentheses"},
        {"a == b != c", "chained comparison: '!=' cannot follow '==' without parentheses"},
        {"+a", "expected expression, found '+'"},
        {"a ? b : c", "unexpected character '?'"},
        {"(a", "expected ')', found ';'"},
        {"a[1", "expected ']', found ';'"},
        {"a.0", "expected ';', found '.0'"},
        {"a.loop", "expected member name, found keyword 'loop'"},
        {"vec3<>()", "expected template argument, found '>'"},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(expr_shape(c.expr), std::string("error: ") + c.message) << c.expr;
}

TEST(ParseExpressions, SpansCoverTheWrittenText) {
    const std::string source = "const x = -f(a, b)[2].y + (c);";
    auto tree = parse_syntax(source);
    ASSERT_TRUE(tree.has_value());
    // Every expression's span text, in creation order.
    std::vector<std::string> texts;
    // ExprId{i} walks tree->expressions in creation order: operands come before the node that
    // holds them, each postfix step wraps the one before, "(c)" is an expression of its own
    // enclosing "c", and the callee name 'f' never appears alone, so it is not an expression of
    // its own.
    for (std::uint32_t i = 0; i < tree->expressions.size(); ++i) texts.emplace_back(tree->text(tree->span(ExprId{i})));
    const std::vector<std::string> expected = {"a",      "b", "f(a, b)", "2", "f(a, b)[2]", "f(a, b)[2].y",
                                               "-f(a, b)[2].y", "c", "(c)", "-f(a, b)[2].y + (c)"};
    EXPECT_EQ(texts, expected);
    // The declaration's span runs from 'const' through the closing ';', so it equals the whole
    // source.
    EXPECT_EQ(tree->text(tree->decls[0].span), source);
}

TEST(ParseExpressions, LiteralKindsAndSuffixes) {
    // kind, suffix and hex are what the parser records on the LiteralExpr; hex is set for both
    // integer and float literals written with a 0x or 0X prefix.
    struct Case {
        const char* text;
        LiteralKind kind;
        LiteralSuffix suffix;
        bool hex;
    };
    const Case cases[] = {
        {"0", LiteralKind::Int, LiteralSuffix::None, false},
        {"0i", LiteralKind::Int, LiteralSuffix::I, false},
        {"123u", LiteralKind::Int, LiteralSuffix::U, false},
        {"4294967296u", LiteralKind::Int, LiteralSuffix::U, false},  // range is checked later
        {"0x7fffffffi", LiteralKind::Int, LiteralSuffix::I, true},
        {"0X123u", LiteralKind::Int, LiteralSuffix::U, true},
        {"0x1f", LiteralKind::Int, LiteralSuffix::None, true},  // 'f' is a hex digit
        {"0f", LiteralKind::Float, LiteralSuffix::F, false},
        {"0h", LiteralKind::Float, LiteralSuffix::H, false},
        {"12f", LiteralKind::Float, LiteralSuffix::F, false},
        {"0.e+4f", LiteralKind::Float, LiteralSuffix::F, false},
        {"01.", LiteralKind::Float, LiteralSuffix::None, false},
        {".01", LiteralKind::Float, LiteralSuffix::None, false},
        {"12.34", LiteralKind::Float, LiteralSuffix::None, false},
        {".0f", LiteralKind::Float, LiteralSuffix::F, false},
        {"1e-3", LiteralKind::Float, LiteralSuffix::None, false},
        {"1E5h", LiteralKind::Float, LiteralSuffix::H, false},
        {"007e1", LiteralKind::Float, LiteralSuffix::None, false},
        {"0xa.fp+2", LiteralKind::Float, LiteralSuffix::None, true},
        {"0x1P+4f", LiteralKind::Float, LiteralSuffix::F, true},
        {"0X.3", LiteralKind::Float, LiteralSuffix::None, true},
        {"0x3p+2h", LiteralKind::Float, LiteralSuffix::H, true},
        {"0X1.fp-4", LiteralKind::Float, LiteralSuffix::None, true},
        {"0x1.5f", LiteralKind::Float, LiteralSuffix::None, true},  // hex digits "5f", no suffix
        {"0x1p-3", LiteralKind::Float, LiteralSuffix::None, true},
        {"true", LiteralKind::Bool, LiteralSuffix::None, false},
    };
    for (const Case& c : cases) {
        const std::string source = std::string("const x = ") + c.text + ";";
        auto tree = parse_syntax(source);
        ASSERT_TRUE(tree.has_value()) << c.text << ": " << tree.error().message;
        const auto decl = std::get<ValueDecl>(tree->decls[0].node);
        const Expression& e = tree->expr(decl.initializer);
        // get_if yields null when the initializer is not a literal node, and ASSERT_NE stops the
        // case before the null pointer is read.
        const auto* lit = std::get_if<LiteralExpr>(&e.node);
        ASSERT_NE(lit, nullptr) << c.text;
        // The span text must equal the written literal, so prefix, digits and suffix all belong to
        // one token.
        EXPECT_EQ(tree->text(e.span), c.text);
        EXPECT_EQ(lit->kind, c.kind) << c.text;
        EXPECT_EQ(lit->suffix, c.suffix) << c.text;
        EXPECT_EQ(lit->hex, c.hex) << c.text;
    }
}

TEST(ParseExpressions, MalformedLiteralsAreLexErrors) {
    // Bad numbers fail in the lexer with the token text quoted; for "1e+" the quoted text is '1e',
    // so the '+' is not part of the reported token.
    const ErrorCase cases[] = {
        {"0755", "invalid numeric literal '0755': integers must not have leading zeros"},
        {"00", "invalid numeric literal '00': integers must not have leading zeros"},
        {"01f", "invalid numeric literal '01f': integers must not have leading zeros"},
        {"2.5e", "invalid numeric literal '2.5e'"},
        {"1e+", "invalid numeric literal '1e'"},
        {"0x", "invalid numeric literal '0x'"},
        {"0xg", "invalid numeric literal '0xg'"},
        {"1.5i", "invalid numeric literal '1.5i'"},
        {"0x1p", "invalid numeric literal '0x1p'"},
        {"12abc", "invalid numeric literal '12abc'"},
        {"1uu", "invalid numeric literal '1uu'"},
    };
    for (const ErrorCase& c : cases) EXPECT_EQ(expr_shape(c.expr), std::string("error: ") + c.message) << c.expr;
}

}  // namespace
}  // namespace trovik::wgsl
