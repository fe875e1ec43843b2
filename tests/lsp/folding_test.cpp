/*
 * Checks folding_ranges on raw text. #if, #ifdef and #ifndef blocks closed by #endif give ranges
 * flagged as regions, and brace pairs give plain ranges. The table pins down which directive
 * spellings open a block and how stray closers and unclosed openers are dropped.
 */
#include "lsp/folding.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace trovik::lsp {
namespace {

// (start line, end line, is a region)
using Fold = std::tuple<std::uint32_t, std::uint32_t, bool>;

// Reduces each range to its two lines and whether a kind is set, after checking that no range
// carries columns or collapsed text.
std::vector<Fold> folds(std::string_view text) {
    std::vector<Fold> out;
    for (const auto& range : folding_ranges(text)) {
        EXPECT_FALSE(range.start_character || range.end_character || range.collapsed_text);
        out.emplace_back(range.start_line, range.end_line, range.kind.has_value());
    }
    return out;
}

// One named case; the lambda at the end of the instantiation turns name into the test's suffix.
struct FoldCase {
    const char* name;
    std::string text;
    std::vector<Fold> expected;
};

class FoldingTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldingTest, Ranges) { EXPECT_EQ(folds(GetParam().text), GetParam().expected); }

// Ranges come out in the order their blocks close, so inner blocks precede outer ones. A pair
// opened and closed on one line gives no range, as "S{}" shows, and a CR LF break counts as one
// line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldingTest,
    ::testing::Values(
        FoldCase{"Empty", "", {}},
        FoldCase{"IfdefElseEndif", "#ifdef A\nx\n#else\ny\n#endif\n", {{0, 4, true}}},
        FoldCase{"NestedConditionalsInnerFirst", "#ifdef A\n#ifndef B\n#endif\n#endif", {{1, 2, true}, {0, 3, true}}},
        FoldCase{"IndentedIfWithBlank", "  #if X > 1\n\n  #endif", {{0, 2, true}}},
        FoldCase{"HashBlankNameOpensNothing", "# ifdef A\n\n#endif", {}},
        // "#if(" opens nothing, so its #endif closes the block still open.
        FoldCase{"IfParenClosesOuterBlock", "#ifdef A\n#if(1)\n\n#endif\n#endif", {{0, 3, true}}},
        FoldCase{"IfTabAndBareIfOpenNothing", "#if\tX\n#if \n#endif", {}},
        FoldCase{"EndifWithoutOpenerIgnored", "#endif\n{\n}", {{1, 2, false}}},
        FoldCase{"DirectiveNameTextAfter", "#ifdefX\n\n#endif // done", {{0, 2, true}}},
        FoldCase{"FunctionBody", "fn f() {\n  x();\n}", {{0, 2, false}}},
        FoldCase{"SameLinePairPoppedThenOuter", "fn f() {\n let a = S{};\n}", {{0, 2, false}}},
        FoldCase{"StrayCloserAndUnclosedOpener", "}\n{\n\n", {}},
        FoldCase{"BraceInComment", "// {\n\n// }", {{0, 2, false}}},
        FoldCase{"EndifAndBraceOnOneLine", "#ifdef A\n{\n#endif }", {{0, 2, true}, {1, 2, false}}},
        FoldCase{"BraceRangesInCloserOrder", "{{\n\n}}", {{0, 2, false}, {0, 2, false}}},
        FoldCase{"CrLf", "#ifdef A\r\n{\r\n}\r\n#endif\r\n", {{1, 2, false}, {0, 3, true}}},
        // Trimming removes Unicode white space too (here U+00A0 and U+3000).
        FoldCase{"UnicodeIndentTrimmed", "\xC2\xA0#ifdef A\n\xE3\x80\x80#endif", {{0, 1, true}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trovik::lsp
