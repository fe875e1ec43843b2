/*
 * Tests the preprocessor's directive handling, mostly through preprocess_text: recognition of
 * directive keywords, the ConditionalStack push rules, the text emitted around conditionals and
 * defines, error messages with their line numbers, deep nesting and the define map left at the
 * end. run calls preprocess_text with the file name "shader.wgsl" and the given defines, and the
 * tables of cases feed it one source at a time.
 */
#include "preprocess/directives.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "preprocess/macros.h"
#include "preprocess/preprocess.h"

namespace trovik::preprocess {
namespace {

// The fixed file name lets the error tests check that each error names it.
PreprocessResult run(std::string_view text, DefineMap defines = {}) {
    PreprocessOptions options;
    options.defines = std::move(defines);
    return preprocess_text(text, "shader.wgsl", options);
}

TEST(MatchDirective, OpenAndClosedForms) {
    // The result is the argument text after the keyword, including its leading blank. The match
    // fails when the keyword is followed by anything other than the end, a space or a tab, or
    // differs in case; the closed form also refuses a tab, so "else\tx" fails but "else if X"
    // matches.
    EXPECT_EQ(match_directive("ifdef", "ifdef"), std::string_view(""));
    EXPECT_EQ(match_directive("ifdef X", "ifdef"), std::string_view(" X"));
    EXPECT_EQ(match_directive("ifdef\tX", "ifdef"), std::string_view("\tX"));
    for (std::string_view d : {"ifdefX", "ifdef(X)", "ifdef\"x\"", "ifdef<x>", "ifdef\vX", "ifdef\xC2\xA0X", "IFDEF X"}) {
        EXPECT_EQ(match_directive(d, "ifdef"), std::nullopt) << d;
    }
    EXPECT_TRUE(match_closed_directive("else", "else"));
    EXPECT_TRUE(match_closed_directive("else if X", "else"));
    EXPECT_FALSE(match_closed_directive("else\tx", "else"));
    EXPECT_FALSE(match_closed_directive("elsewhere", "else"));
}

TEST(ConditionalStack, PushRules) {
    const DefineMap defines{{"A", ""}};
    ConditionalStack stack;
    // Trace with A defined: ifdef A pushes {true, true, true}, ifndef A pushes {false, false,
    // true}, and each later push under an inactive entry is all false.
    push_ifdef(stack, "A", defines);
    push_ifndef(stack, "A", defines);
    push_ifdef(stack, "A", defines);  // inside an inactive block: never active
    push_ifndef(stack, "B", defines);
    EXPECT_EQ(stack, (ConditionalStack{{true, true, true}, {false, false, true}, {false, false, false},
                                       {false, false, false}}));
}

// defines defaults to empty, so most cases leave it out.
struct OutputCase {
    std::string_view name;
    std::string_view source;
    std::string_view output;
    DefineMap defines = {};
};

TEST(DirectiveLoop, EmittedText) {
    const OutputCase cases[] = {
        {"comment is part of the ifdef name", "#ifdef A // note\nx\n#endif", "", {{"A", "1"}}},
        {"empty ifdef name", "#ifdef\nx\n#endif", ""},
        {"blanks around hash, keyword and name", "  #  ifdef   X  \ny\n#endif", "y", {{"X", "1"}}},
        {"tab after keyword", "#ifdef\tX\ny\n#endif", "y", {{"X", "1"}}},
        {"Unicode space before hash", "\xC2\xA0#ifdef X\ny\n#endif", ""},
        {"glued or capitalised keywords are text", "#ifdefX\n#IFDEF X\n#if(1)\n#if!X\n#ifdef\vX",
         "#ifdefX\n#IFDEF X\n#if(1)\n#if!X\n#ifdef\vX"},
        {"comments after else and endif", "#if 1\na\n#endif // done\n#if 0\nb\n#else // other\nc\n#endif", "a\nc"},
        {"blanks after else and endif", "#if 0\na\n#else \t \nb\n#endif\t ", "b"},
        {"else if is a plain else", "#if 0\n#else if X\nb\n#endif", "b"},
        {"inactive if is not evaluated", "#if 0\n#if 1/0 bad\n#endif\n#endif", ""},
        {"taken branch skips elif", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif", "a"},
        {"first true elif", "#if 0\na\n#elif 1\nb\n#elif 1\nc\n#endif", "b"},
        {"elif after taken is not evaluated", "#if 1\na\n#elif !!!\n#endif", "a"},
        {"second else", "#if 0\na\n#else\nb\n#else\nc\n#endif", "b"},
        {"elif after else", "#if 0\n#else\nb\n#elif 1\nc\n#endif", "b"},
        {"blocks in an inactive region stay inactive", "#ifdef UNDEFINED\n#ifndef UNDEFINED\nx\n#else\ny\n#endif\n#endif", ""},
        {"elif in an inactive region", "#if 0\n#if 0\n#elif 1\nx\n#endif\n#endif", ""},
        {"ifndef", "#ifndef A\nx\n#endif\n#ifndef B\ny\n#endif", "y", {{"A", "1"}}},
        {"pragma forms", "#pragma once now\n#pragma ONCE\n#pragma\n#pragma  once\n#pragma\tonce",
         "#pragma once now\n#pragma ONCE\n#pragma"},
        {"inactive directives do nothing", "#if 0\n#define A 1\n#bogus\n#include nope\n#define\n#pragma once\n#endif\nA", "A"},
        {"undef of an absent name", "#undef NOPE\nx", "x"},
        {"undef takes the whole argument", "#define A 1\n#undef A B\nA", "1"},
        {"undef removes a macro", "#define F(x) [x]\n#undef F\nF(1)", "F(1)"},
        {"function-like name is defined", "#define F(x) x\n#ifdef F\nyes\n#endif", "yes"},
        {"redefinition replaces", "#define A 1\n#define A 2\nA", "2"},
        {"lines are kept byte for byte", "  a  \n\tb\t\n#extension foo\n", "  a  \n\tb\t\n#extension foo"},
        {"final carriage return stays", "a\r", "a\r"},
        {"empty lines are emitted", "\n\n", "\n"},
        {"defined macro expands", "#define A 1\n#ifdef A\nA\n#endif", "1"},
        {"configured define expands", "#ifdef X\nX + 1\n#endif", "1 + 1", {{"X", "1"}}},
        {"expanded text is no directive", "#define H #define Q 1\nH\nQ", "#define Q 1\nQ"},
        {"double hash and lone hash are text", "##ifdef X\n# \n#", "##ifdef X\n# \n#"},
        {"include glued to its argument is text", "#include\"a.wgsl\"\n#include<lib/a.wgsl>",
         "#include\"a.wgsl\"\n#include<lib/a.wgsl>"},
        {"malformed UTF-8 passes through", "\xFF\xC3 x\n#define A 1\n\xE2\x80 A\xE2", "\xFF\xC3 x\n\xE2\x80 1\xE2"},
        {"directive arguments are not expanded", "#define X Y\n#ifdef X\na\n#endif\n#ifdef Y\nb\n#endif", "a"},
    };
    for (const auto& c : cases) {
        auto result = run(c.source, c.defines);
        // std::get assumes the error is a DirectiveError, so any other kind of error would throw
        // here.
        ASSERT_TRUE(result.has_value()) << c.name << ": " << std::get<DirectiveError>(result.error()).message;
        EXPECT_EQ(result->text, c.output) << c.name;
    }
}

struct ErrorCase {
    std::string_view source;
    std::string_view message;
    std::uint32_t line;
};

TEST(DirectiveLoop, DirectiveErrors) {
    const ErrorCase cases[] = {
        {"#elif 1", "#elif without matching #if", 1},
        {"a\n#else", "#else without matching #if", 2},
        {"#endif", "#endif without matching #if", 1},
        {"#if 1\n#endif\n#endif", "#endif without matching #if", 3},
        {"a\nb\n#if 1\nc\nd\ne\nf\ng\nh\ni", "unterminated conditional block (1 unclosed #if/#ifdef/#ifndef)", 10},
        {"#ifdef A\n#ifndef B\nx\n", "unterminated conditional block (2 unclosed #if/#ifdef/#ifndef)", 3},
        {"#if 0\n#if 1\n", "unterminated conditional block (2 unclosed #if/#ifdef/#ifndef)", 2},
        {"#if 1\n#endif\tx", "unterminated conditional block (1 unclosed #if/#ifdef/#ifndef)", 2},
        {"#if 1\n#else\tx", "unterminated conditional block (1 unclosed #if/#ifdef/#ifndef)", 2},
        {"#if", "unexpected end of expression", 1},
        {"#if 0\n#elif ?\n#endif", "unexpected character '?' in expression", 2},
        {"x\n#define", "#define requires a name", 2},
        {"#define (x) y", "#define requires a valid identifier", 1},
        {"#define F(a", "unclosed parenthesis in #define", 1},
        {"#define X \"a.wgsl\"\n#include X", "invalid #include syntax: X", 2},
    };
    for (const auto& c : cases) {
        auto result = run(c.source);
        ASSERT_FALSE(result.has_value()) << c.source;
        const auto* error = std::get_if<DirectiveError>(&result.error());
        ASSERT_NE(error, nullptr) << c.source;
        EXPECT_EQ(error->message, c.message) << c.source;
        EXPECT_EQ(error->line, c.line) << c.source;
        // Every error names the file passed by run.
        EXPECT_EQ(error->file, std::filesystem::path("shader.wgsl")) << c.source;
    }
}

TEST(DirectiveLoop, DeepNestingUsesNoRecursion) {
    // 10000 levels would be likely to overflow the stack if each level recursed.
    constexpr int depth = 10000;
    std::string active, inactive, unclosed;
    for (int i = 0; i < depth; ++i) active += "#if 1\n";
    active += "x\n";
    for (int i = 0; i < depth; ++i) active += "#endif\n";
    auto result = run(active);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "x");
    EXPECT_EQ(result->line_origins, (std::vector<LineOrigin>{{0u, static_cast<std::uint32_t>(depth + 1)}}));

    inactive = "#if 0\n";
    // Each #ifdef A and #else pair sits inside the outer #if 0, so neither branch becomes active
    // even though A is defined.
    for (int i = 1; i < depth; ++i) inactive += "#ifdef A\n#else\n";
    inactive += "x\n";
    for (int i = 0; i < depth; ++i) inactive += "#endif\n";
    result = run(inactive, {{"A", "1"}});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "");

    // 10000 unclosed #ifndef lines; the count appears in the error message.
    for (int i = 0; i < depth; ++i) unclosed += "#ifndef A\n";
    result = run(unclosed);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(std::get<DirectiveError>(result.error()).message,
              "unterminated conditional block (10000 unclosed #if/#ifdef/#ifndef)");
}

TEST(DirectiveLoop, DefinesAtTheEnd) {
    // Starting from B, C and D, the run adds A and F (the function-like F is stored with an empty
    // value), removes B and C, and leaves D; undefining C, which no line defined, still removes
    // it.
    auto result = run("#define A 1\n#define F(x) x + 1\n#undef C\n#undef B", {{"B", "2"}, {"C", "3"}, {"D", "4"}});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->defines, (DefineMap{{"A", "1"}, {"F", ""}, {"D", "4"}}));
}

}  // namespace
}  // namespace trovik::preprocess
