// The rendered error report and the line/column mapping behind it.

#include <gtest/gtest.h>

#include <string>

#include "wgsl/line_column.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

TEST(ParseErrorReport, RendersExpectedFoundWithLocation) {
    const std::string source = "fn f() {\n    let a = 1;\n    let x = 1\n    let y = 2;\n}\n";
    auto tree = parse_syntax(source);
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().emit_to_string(source),
              "error: expected ';', found 'let'\n"
              "  ┌─ wgsl:4:5\n"
              "  │\n"
              "4 │     let y = 2;\n"
              "  │     ^^^ expected ';'\n");
}

TEST(ParseErrorReport, CaretsCountCharactersOnMultiByteLines) {
    // "Δέλτα" is 10 bytes but 5 characters: the column counts bytes, the
    // carets line up with characters.
    const std::string source = "const Δέλτα = 1 const b = 2;";
    auto tree = parse_syntax(source);
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().emit_to_string(source, "shader.wgsl"),
              "error: expected ';', found 'const'\n"
              "  ┌─ shader.wgsl:1:22\n"
              "  │\n"
              "1 │ const Δέλτα = 1 const b = 2;\n"
              "  │                 ^^^^^ expected ';'\n");
}

TEST(ParseErrorReport, OnlyLineFeedsEndLines) {
    // A lone "\r" stays inside its line (the preprocessor's line count); a
    // "\r" before "\n" ends the shown line.
    struct Case {
        std::string source;
        std::string location;
        std::string shown;
        std::size_t indent;
    };
    const Case cases[] = {
        {"const a = 1;\rconst b = 2 const c = 3;", "1:26", "1 │ const a = 1;\rconst b = 2 const c = 3;", 25},
        {"const a = 1;\r\nconst b = 2 const c = 3;", "2:13", "2 │ const b = 2 const c = 3;", 12},
    };
    for (const Case& c : cases) {
        auto tree = parse_syntax(c.source);
        ASSERT_FALSE(tree.has_value());
        EXPECT_EQ(tree.error().emit_to_string(c.source),
                  "error: expected ';', found 'const'\n"
                  "  ┌─ wgsl:" + c.location + "\n"
                  "  │\n" + c.shown + "\n"
                  "  │ " + std::string(c.indent, ' ') + "^^^^^ expected ';'\n");
    }
}

TEST(ParseErrorReport, NotesAndWideGutter) {
    std::string source;
    for (int i = 0; i < 11; ++i) source += "\n";
    source += "let x = 1;";
    auto tree = parse_syntax(source);
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().emit_to_string(source),
              "error: expected a module-scope declaration, found 'let'\n"
              "   ┌─ wgsl:12:1\n"
              "   │\n"
              "12 │ let x = 1;\n"
              "   │ ^^^ not allowed at module scope\n"
              "   = note: 'let' is only allowed inside functions; use 'const' or 'override' at module scope\n");
}

// A token missing at the end of the text is reported right after the last
// token, not on the blank lines and comments that follow it.
TEST(ParseErrorReport, ErrorAtEndOfFile) {
    const std::string source = "fn f() {\n\n// the end\n\n";
    auto tree = parse_syntax(source);
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().emit_to_string(source),
              "error: expected '}', found end of file\n"
              "  ┌─ wgsl:1:9\n"
              "  │\n"
              "1 │ fn f() {\n"
              "  │         ^ expected '}'\n");
    const std::string_view missing_semicolon = "const a = 1\n\n";
    auto other = parse_syntax(missing_semicolon);
    ASSERT_FALSE(other.has_value());
    const LineColumn at = line_column(missing_semicolon, other.error().labels.front().span.start);
    EXPECT_EQ(at.line, 1u);
    EXPECT_EQ(at.column, 12u);
}

TEST(LineColumn, CountsLinesAndByteColumns) {
    const std::string_view text = "ab\ncd\r\nΔx\rz";
    struct Case {
        std::uint32_t offset, line, column;
    };
    const Case cases[] = {
        {0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {5, 2, 3}, {6, 2, 4}, {7, 3, 1},
        {9, 3, 3},  // after the two bytes of 'Δ'
        {11, 3, 5}, {12, 3, 6}, {999, 3, 6},  // a lone "\r" is no line break
    };
    for (const Case& c : cases) {
        const LineColumn lc = line_column(text, c.offset);
        EXPECT_EQ(lc.line, c.line) << c.offset;
        EXPECT_EQ(lc.column, c.column) << c.offset;
    }
}

}  // namespace
}  // namespace trovik::wgsl
