#include "preprocess/macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovik::preprocess {
namespace {

using Object = MacroDef::ObjectLike;
using Function = MacroDef::FunctionLike;

TEST(ParseDefine, Definitions) {
    struct Case {
        std::string_view text;
        std::string name;
        MacroDef def;
    };
    const Case cases[] = {
        {"A 1", "A", {Object{"1"}}},
        {"  A   some  body  ", "A", {Object{"some  body"}}},
        {"A", "A", {Object{""}}},
        {"9lives x", "9lives", {Object{"x"}}},   // a leading digit is accepted
        {"A+1", "A", {Object{"+1"}}},            // the body starts right after the name
        {"A (x) x", "A", {Object{"(x) x"}}},      // blank before "(": object-like
        {"A\t(x)", "A", {Object{"(x)"}}},
        {"F() body", "F", {Function{{}, "body"}}},
        {"F( \t ) body", "F", {Function{{}, "body"}}},
        {"F(a, b) a + b", "F", {Function{{"a", "b"}, "a + b"}}},
        {"F( a ,b )", "F", {Function{{"a", "b"}, ""}}},
        {"F(a,) a", "F", {Function{{"a", ""}, "a"}}},       // trailing comma: an empty parameter
        {"F(a)) x", "F", {Function{{"a"}, ") x"}}},        // the first ")" ends the list
        {"F((a) x", "F", {Function{{"(a"}, "x"}}},         // no nesting in the list
        {"F(a,a) a", "F", {Function{{"a", "a"}, "a"}}},    // parameters need not differ
        {"A \xC2\xA0 x \xE3\x80\x80", "A", {Object{"x"}}},  // bodies are trimmed of Unicode space
    };
    for (const auto& c : cases) {
        auto parsed = parse_define(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed->name, c.name) << c.text;
        EXPECT_EQ(parsed->def, c.def) << c.text;
    }
}

TEST(ParseDefine, Errors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "#define requires a name"},
        {" \t \xC2\xA0", "#define requires a name"},
        {"(x) y", "#define requires a valid identifier"},
        {"\xC3\xA9t\xC3\xA9 1", "#define requires a valid identifier"},
        {"-A", "#define requires a valid identifier"},
        {"F(a, b", "unclosed parenthesis in #define"},
        {"F(", "unclosed parenthesis in #define"},
    };
    for (const auto& [text, message] : cases) {
        auto parsed = parse_define(text);
        ASSERT_FALSE(parsed.has_value()) << text;
        EXPECT_EQ(parsed.error(), message) << text;
    }
}

TEST(SplitParams, CutsAtEveryCommaAndTrims) {
    EXPECT_EQ(split_params(" a , b "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split_params(",,"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(split_params("x"), (std::vector<std::string>{"x"}));
}

TEST(ReplaceIdentifier, WholeWordsOnly) {
    struct Case {
        std::string_view text;
        std::string_view name;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"A + A", "A", "1 + 1"},
        {"AB A_ xA _A A1", "A", std::nullopt},
        {"(A)[A],A;", "A", "(1)[1],1;"},
        {"\xC3\xA9" "A\xC3\xA9", "A", "\xC3\xA9" "1\xC3\xA9"},  // non-ASCII neighbours are no identifier bytes
        {"x // A", "A", "x // 1"},                                // comments are plain text
        {"\"A\"", "A", "\"1\""},
        {"AAA", "AA", std::nullopt},
        {"x", "A", std::nullopt},
        {"A", "", std::nullopt},                                  // an empty name is never found
        {"\xC3\xA9x", "\xC3\xA9x", std::nullopt},                 // a non-ASCII first byte never starts one
        {"p a b q", "a b", "p 1 q"},                              // configured names may hold blanks
        {"pa b", "a b", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replace_identifier(c.text, c.name, "1"), c.result) << c.text << " / " << c.name;
    }
}

TEST(ReplaceIdentifier, InsertedTextIsNotSearchedAgain) {
    EXPECT_EQ(replace_identifier("A", "A", "A A"), "A A");
}

// A table from "#define" arguments, plus configured defines (name, value).
MacroTable table(std::vector<std::string_view> defines,
                 std::vector<std::pair<std::string, std::string>> configured = {}) {
    MacroTable macros;
    for (auto& [name, value] : configured) macros.set(name, MacroDef{Object{value}});
    for (std::string_view text : defines) {
        auto parsed = parse_define(text);
        EXPECT_TRUE(parsed.has_value()) << text;
        if (parsed) macros.set(std::move(parsed->name), std::move(parsed->def));
    }
    return macros;
}

TEST(ExpandLine, ObjectAndFunctionLikeMacros) {
    struct Case {
        std::vector<std::string_view> defines;
        std::string_view line;
        std::string_view expanded;
    };
    const Case cases[] = {
        {{"A 1"}, "  let x = A + xA + A_ + A;  ", "  let x = 1 + xA + A_ + 1;  "},
        {{"A 1"}, "let y = A; // A", "let y = 1; // 1"},
        {{"A B", "B 2"}, "A", "2"},                       // rescanned until nothing changes
        {{"A X", "A Y", "Y 5"}, "A", "5"},                // the redefined body is the one scanned
        {{"F() body"}, "F()", "body"},
        {{"F() body"}, "F( \t )", "body"},
        {{"F() body"}, "F (x)", "F (x)"},                // a blank before "(" is no call
        {{"F() body"}, "F(x)", "F(x)"},
        {{"G(x) [x]"}, "G()", "[]"},                     // one parameter, empty argument
        {{"G(x) [x]"}, "G( 1 ) + G(2)", "[1] + [2]"},     // two calls, one per pass
        {{"G(x) [x]"}, "G(1,2)", "G(1,2)"},
        {{"G(x) [x]"}, "G(1", "G(1"},
        {{"G(x) [x]"}, "G(G(1))", "[[1]]"},              // the inner call is reached in the next pass
        {{"G(x) [x]"}, "xG(1) + G(2)", "xG(1) + G(2)"},  // the first occurrence decides for the line
        {{"G(x) [x]"}, "G(1, 2) + G(3)", "G(1, 2) + G(3)"},
        {{"G(x) [x]"}, "G(\xC3\xA9)", "[\xC3\xA9]"},
        {{"H(a, b) a + b"}, "H(f(1, 2), 3)", "f(1, 2) + 3"},  // nested commas stay in one argument
        {{"H(a, b) a + b"}, "H([1, 2])", "[1 + 2]"},          // brackets do not nest
        {{"H(a, b) a + b"}, "H(b, 1)", "1 + 1"},              // substitution in parameter order
        {{"H(a, b) a*b"}, "H(\"x,\")", "\"x*\""},             // quotes do not group
        {{"G(x) [x]", "N 5"}, "G(N)", "[5]"},
        {{"P(a,) a"}, "P(1, 2)", "1"},                        // an empty parameter replaces nothing
        {{"A A"}, "A", "A"},                                  // a body that is its own name
        {{"F(x) F(x)"}, "F(1)", "F(1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_line(c.line, table(c.defines)), c.expanded) << c.line;
    }
}

TEST(ExpandLine, ConfiguredNames) {
    const MacroTable macros =
        table({}, {{"a b", "c"}, {"\xC3\xA9x", "1"}, {"", "oops"}, {"x+", "plus"}, {"K", ""}});
    EXPECT_EQ(expand_line("q a b r", macros), "q c r");
    EXPECT_EQ(expand_line("\xC3\xA9x y", macros), "\xC3\xA9x y");  // never expands
    EXPECT_EQ(expand_line("x+ y", macros), "plus y");
    EXPECT_EQ(expand_line("ax+ y", macros), "ax+ y");
    EXPECT_EQ(expand_line("K(K)", macros), "()");
    EXPECT_EQ(expand_line("plain", macros), "plain");
}

TEST(ExpandLine, GrowthByOtherTextRunsAllPasses) {
    std::string expected = "A";
    for (int i = 0; i < kMaxExpansionPasses; ++i) expected += " x";
    EXPECT_EQ(expand_line("A", table({"A A x"})), expected);
}

TEST(ExpandLine, GrowthPastTheBoundGivesNothing) {
    // Every pass doubles the number of A, directly or through a call.
    EXPECT_EQ(expand_line("A", table({"A A A"}), 4096), std::nullopt);
    EXPECT_EQ(expand_line("B", table({"B F(B)", "F(x) x x x"}), 4096), std::nullopt);
    // The bound is on the growth: a long source line keeps its own length.
    const std::string padding(10000, ' ');
    const auto padded = expand_line(padding + "C", table({"C 12345"}), 8);
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(*padded, padding + "12345");
    EXPECT_EQ(expand_line(padding + "C", table({"C 1234567890"}), 8), std::nullopt);
}

TEST(ExpandLine, MegabyteBodyExpandsUnderTheDefaultBound) {
    const std::string body(1 << 20, 'x');
    const auto expanded = expand_line("a M b M", table({"M " + body}));
    ASSERT_TRUE(expanded.has_value());
    EXPECT_EQ(*expanded, "a " + body + " b " + body);
}

TEST(MacroTable, EraseKeepsTheOtherMacros) {
    MacroTable macros = table({"A 1", "B 2", "C 3"});
    macros.erase("B");
    macros.erase("missing");
    EXPECT_EQ(macros.size(), 2u);
    EXPECT_EQ(expand_line("A B C", macros), "1 B 3");
    macros.set("B", MacroDef{Object{"4"}});
    EXPECT_EQ(expand_line("A B C", macros), "1 4 3");
    ASSERT_NE(macros.find("B"), nullptr);
    EXPECT_EQ(*macros.find("B"), (MacroDef{Object{"4"}}));
}

}  // namespace
}  // namespace trovik::preprocess
