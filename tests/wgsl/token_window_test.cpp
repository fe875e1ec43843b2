// The lexer's token window and the parser reading through it: texts far
// longer than one stretch of the window give the tokens, trees and errors
// that lexing the whole text at once gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wgsl/lexer.h"
#include "wgsl/line_column.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A call with `n` arguments: about 2n tokens, none nested in another.
std::string long_call(int n) { return "f(1" + repeat(", 1", n - 1) + ")"; }

bool same(const Token& a, const Token& b) {
    return a.kind == b.kind && a.flags == b.flags && a.start == b.start && a.end == b.end;
}

// Reads `source` through the window the way the parser does, `step` tokens
// at a time, dropping what it has read.
std::vector<Token> read_through_window(std::string_view source, std::size_t step) {
    const ParseOptions options;
    std::vector<Comment> comments;
    Lexer lexer(source, options, comments);
    std::vector<Token> out;
    std::size_t pos = 0;
    while (true) {
        if (pos + step > lexer.settled()) {
            EXPECT_TRUE(lexer.refill(pos, pos + step));
            pos = 0;
        }
        for (std::size_t i = 0; i < step && pos < lexer.settled(); ++i, ++pos) {
            out.push_back(lexer.token(pos));
            if (lexer.token(pos).kind == TokenKind::EndOfFile) return out;
        }
        // The window holds what is unread and a stretch, never the text.
        EXPECT_LT(lexer.size(), 20000u);
    }
}

struct WindowCase {
    const char* name;
    std::string source;
};

class TokenWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(TokenWindow, GivesTheTokensOfTheWholeText) {
    const std::string& source = GetParam().source;
    auto whole = lex(source);
    ASSERT_TRUE(whole.has_value());
    for (std::size_t step : {1u, 2u, 7u, 3000u}) {
        const std::vector<Token> read = read_through_window(source, step);
        ASSERT_EQ(read.size(), whole->tokens.size()) << "step " << step;
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_TRUE(same(read[i], whole->tokens[i])) << "token " << i << ", step " << step;
        }
    }
}

const WindowCase kWindowCases[] = {
    // A '<' decided by a '>' thousands of tokens on.
    {"LongTemplateList", "alias T = array<f32, " + long_call(3000) + ">;\n"},
    // A '<' that stays a comparison after thousands of tokens.
    {"LongUndecidedLess", "const c = a < b(" + long_call(3000) + ");\n"},
    {"ManyShortTemplateLists", repeat("var<private> v: vec4<f32> = vec4<f32>(1 < 2, a<b>(c), x >> 1);\n", 800)},
    {"CommentsBetweenTokens", repeat("const a = 1; /* b */ // c\n", 1500)},
};

INSTANTIATE_TEST_SUITE_P(Lexer, TokenWindow, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(TokenWindow, LongTextsParseAndKeepTheirComments) {
    const std::string templates = "alias T = array<f32, " + long_call(3000) + ">;\n";
    EXPECT_TRUE(parse_syntax(templates).has_value());
    const std::string comparison = "const c = a < b(" + long_call(3000) + ");\n";
    EXPECT_TRUE(parse_syntax(comparison).has_value());

    const std::string documented = repeat("const a = 1; // plain\n", 2000) + "/// docs\nconst b = 2;\n";
    ParseOptions options;
    options.parse_doc_comments = true;
    auto tree = parse_syntax(documented, options);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->comments.size(), 2001u);
    EXPECT_EQ(tree->decls[tree->decls.size() - 1].doc.count, 1u);
}

// The first lex error of the text is reported even when a parse error
// comes before it; the end of the text is placed after the last token.
TEST(TokenWindow, LongTextsReportTheirErrorsAsBefore) {
    const std::string filler = repeat("const a = 1 + 2;\n", 2000);

    const std::string parse_then_lex = "const x = 1 const y = 2;\n" + filler + "const z = 0755;\n";
    auto lex_error = parse_syntax(parse_then_lex);
    ASSERT_FALSE(lex_error.has_value());
    EXPECT_EQ(lex_error.error().message, "invalid numeric literal '0755': integers must not have leading zeros");

    const std::string lex_at_end = filler + "const z = 1 $";
    auto unexpected = parse_syntax(lex_at_end);
    ASSERT_FALSE(unexpected.has_value());
    EXPECT_EQ(unexpected.error().message, "unexpected character '$'");

    const std::string unclosed = filler + "fn f() {\n  let v = 1;\n\n// the end\n\n";
    auto at_end = parse_syntax(unclosed);
    ASSERT_FALSE(at_end.has_value());
    EXPECT_EQ(at_end.error().message, "expected '}', found end of file");
    const LineColumn where = line_column(unclosed, at_end.error().labels.front().span.start);
    EXPECT_EQ(where.line, 2002u);
    EXPECT_EQ(where.column, 13u);
}

}  // namespace
}  // namespace trovik::wgsl
