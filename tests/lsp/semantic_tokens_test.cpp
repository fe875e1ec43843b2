/*
 * Checks compute_semantic_tokens on WGSL that contains preprocessor lines and attributes,
 * comparing the flattened token data with expected numbers. It also checks the legend that those
 * numbers index into. Each token is five numbers: line delta, start delta, length, type index and
 * modifier bits. By the legend order, type 6 is macro, 7 is string and 9 is decorator.
 */
#include "lsp/semantic_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovik::lsp {
namespace {

// The five numbers of every token, flattened as they go on the wire.
std::vector<std::uint32_t> token_data(std::string_view text) {
    // Appends the five numbers of each token in order, so each case lists five numbers per token.
    std::vector<std::uint32_t> out;
    for (const auto& token : compute_semantic_tokens(text)) {
        out.insert(out.end(), {token.delta_line, token.delta_start, token.length, token.token_type,
                               token.token_modifiers_bitset});
    }
    return out;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> expected;
};

class SemanticTokensTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(SemanticTokensTest, Data) { EXPECT_EQ(token_data(GetParam().text), GetParam().expected); }

// In AngleInclude the directive starts at column 2 and the path at column 11, so the path's start
// delta is 9, and <pkg/a.wgsl> with its brackets is 12 bytes. In TwoAttributes the second token
// starts 10 columns after the first, and its length of 15 covers @workgroup_size up to the
// parenthesis. In LinesApart, after a line change the start delta is the absolute column, 2. In
// NestedBlockComment, @a is still inside the outer comment, so only @b at column 15 counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SemanticTokensTest,
    ::testing::Values(
        TokenCase{"Empty", "", {}},
        TokenCase{"PlainWgsl", "fn main() {\n  return;\n}\n", {}},
        TokenCase{"Define", "#define A 1", {0, 0, 7, 6, 0}},
        TokenCase{"IndentedIfdef", "  #ifdef X", {0, 2, 6, 6, 0}},
        TokenCase{"IfParen", "#if(A)", {0, 0, 3, 6, 0}},
        TokenCase{"Endif", "#endif", {0, 0, 6, 6, 0}},
        TokenCase{"HashBlank", "# define", {0, 0, 1, 6, 0}},
        TokenCase{"TabEndsName", "#ifdef\tX", {0, 0, 6, 6, 0}},
        TokenCase{"QuotedInclude", "#include \"a.wgsl\"", {0, 0, 8, 6, 0, 0, 9, 8, 7, 0}},
        TokenCase{"AngleInclude", "  #include <pkg/a.wgsl>", {0, 2, 8, 6, 0, 0, 9, 12, 7, 0}},
        // A quote inside a comment is no path.
        TokenCase{"QuoteInCommentIsNoPath", "#include <a.wgsl> // \"x\"", {0, 0, 8, 6, 0, 0, 9, 8, 7, 0}},
        TokenCase{"PathOnlyInComment", "#include /* \"x\" */", {0, 0, 8, 6, 0}},
        TokenCase{"UnclosedQuote", "#include \"a.wgsl", {0, 0, 8, 6, 0}},
        TokenCase{"UnclosedQuoteNoAngleFallback", "#include \"a <b>", {0, 0, 8, 6, 0}},
        TokenCase{"IncludeFollowedByLetters", "#includex \"p\"", {0, 0, 9, 6, 0, 0, 10, 3, 7, 0}},
        TokenCase{"NotIncludeNoString", "#define X \"p\"", {0, 0, 7, 6, 0}},
        TokenCase{"Attribute", "@vertex", {0, 0, 7, 9, 0}},
        TokenCase{"TwoAttributes", "@compute  @workgroup_size(1)", {0, 0, 8, 9, 0, 0, 10, 15, 9, 0}},
        TokenCase{"DoubleAt", "@@a", {0, 1, 2, 9, 0}},
        TokenCase{"BareAt", "x @ y @", {}},
        TokenCase{"AtAfterLetter", "a@b1", {0, 1, 3, 9, 0}},
        TokenCase{"AtDigits", "@0", {0, 0, 2, 9, 0}},
        // Nothing inside comments; block comments nest and span lines.
        TokenCase{"AtInLineComment", "// @todo", {}},
        TokenCase{"AtAfterBlockComment", "/* @group */ @vertex", {0, 13, 7, 9, 0}},
        TokenCase{"NestedBlockComment", "/* /* */ @a */ @b", {0, 15, 2, 9, 0}},
        TokenCase{"DirectiveInsideBlockComment", "/*\n#define X 1\n*/\n#define Y", {3, 0, 7, 6, 0}},
        TokenCase{"CommentOpenedOnDirectiveLine", "#define X 1 /*\n@a */ @b", {0, 0, 7, 6, 0, 1, 6, 2, 9, 0}},
        TokenCase{"DirectiveGetsNoAttributes", "#define A @vertex", {0, 0, 7, 6, 0}},
        TokenCase{"LinesApart", "@a\n\n  @b", {0, 0, 2, 9, 0, 2, 2, 2, 9, 0}},
        TokenCase{"CrLf", "@a\r\n#endif\r\n", {0, 0, 2, 9, 0, 1, 0, 6, 6, 0}},
        TokenCase{"NonAsciiCountsBytes", "\xC3\xA9 @a", {0, 3, 2, 9, 0}}),
    [](const auto& info) { return info.param.name; });

// The legend order fixes the type indices used above, and with no modifiers every modifier field
// is 0.
TEST(SemanticTokensLegendTest, TenTypesNoModifiers) {
    const auto legend = semantic_tokens_legend();
    const std::vector<std::string> expected = {"function", "type",   "variable", "parameter", "keyword",
                                               "comment",  "macro",  "string",   "number",    "decorator"};
    std::vector<std::string> names;
    for (const auto& type : legend.token_types) names.emplace_back(type);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(legend.token_modifiers.empty());
}

}  // namespace
}  // namespace trovik::lsp
