#include "lsp/position_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace trovik::lsp {
namespace {

// "光" is 3 bytes and one UTF-16 unit; "😀" is 4 bytes and a surrogate pair.
constexpr std::string_view kCjk = "\xE5\x85\x89";
constexpr std::string_view kEmoji = "\xF0\x9F\x98\x80";

struct ColumnCase {
    const char* name;
    std::string line;
    std::uint32_t bytes;
    std::uint32_t units;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.name; }

class ColumnsBothWays : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnsBothWays, BytesAndUnitsMatch) {
    const ColumnCase& c = GetParam();
    EXPECT_EQ(byte_to_utf16_column(c.line, c.bytes), c.units);
    EXPECT_EQ(byte_to_utf16_column(c.line, c.bytes, InsideCharacter::to_end), c.units);
    EXPECT_EQ(utf16_to_byte_column(c.line, c.units), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnsBothWays,
    ::testing::Values(ColumnCase{"Ascii", "let k = 1;", 4, 4},
                      ColumnCase{"TwoByte", "\xC3\xA9x", 2, 1},  // "é"
                      ColumnCase{"ThreeByte", std::string(kCjk) + "x", 3, 1},
                      ColumnCase{"FourByte", std::string(kEmoji) + "x", 4, 2},
                      ColumnCase{"Mixed", "a" + std::string(kCjk) + std::string(kEmoji) + "b", 8, 4},
                      ColumnCase{"AtLineEnd", std::string(kCjk) + std::string(kEmoji), 7, 3},
                      ColumnCase{"PastLineEnd", std::string(kEmoji), 10, 8},  // 6 past the end either way
                      ColumnCase{"EmptyLine", "", 1000, 1000},
                      ColumnCase{"InvalidByteCountsOnce", "\xFFx", 1, 1}),
    [](const auto& info) { return info.param.name; });

TEST(Columns, InsideACharacter) {
    const std::string line = "a" + std::string(kEmoji) + "b";  // bytes a:0 emoji:1-4 b:5; units a:0 emoji:1-2 b:3
    // A unit between the two halves of the pair goes to the character's start.
    EXPECT_EQ(utf16_to_byte_column(line, 2), 1u);
    EXPECT_EQ(utf16_to_byte_column(line, 3), 5u);
    // A byte inside the character: its start, or its end for a range end.
    EXPECT_EQ(byte_to_utf16_column(line, 3), 1u);
    EXPECT_EQ(byte_to_utf16_column(line, 3, InsideCharacter::to_end), 3u);
    const std::string cjk = std::string(kCjk);
    EXPECT_EQ(byte_to_utf16_column(cjk, 1), 0u);
    EXPECT_EQ(byte_to_utf16_column(cjk, 1, InsideCharacter::to_end), 1u);
}

// Line 1 holds "光" and "😀" (7 bytes, 3 units) before "@a"; line 2 holds
// two attributes with an emoji between them.
const std::string kText = "x\r\n" + std::string(kCjk) + std::string(kEmoji) + "@a\n@b" + std::string(kEmoji) + "@cd";

TEST(PositionConverter, RangesAndPositionsPerLine) {
    const PositionConverter utf16(kText, PositionEncoding::utf16);
    EXPECT_EQ(utf16.from_client({1, 3}), (Position{1, 7}));
    EXPECT_EQ(utf16.to_client(Position{1, 7}), (Position{1, 3}));
    EXPECT_EQ(utf16.from_client({0, 1}), (Position{0, 1}));  // the "\r" is no part of line 0
    EXPECT_EQ(utf16.to_client(Range{{1, 0}, {1, 1}}), (Range{{1, 0}, {1, 1}}));  // one character keeps its end
    EXPECT_EQ(utf16.to_client(Range{{1, 0}, {1, 1000}}), (Range{{1, 0}, {1, 996}}));
    EXPECT_EQ(utf16.to_client(Position{5, 9}), (Position{5, 9}));  // no such line
    // The end of a whole-text edit, on the line after the last, counts in the last line.
    EXPECT_EQ(utf16.to_client(Position{3, 9}), (Position{3, 7}));

    const PositionConverter utf8(kText, PositionEncoding::utf8);
    EXPECT_EQ(utf8.from_client({1, 3}), (Position{1, 3}));
    EXPECT_EQ(utf8.to_client(Range{{1, 7}, {1, 9}}), (Range{{1, 7}, {1, 9}}));
}

TEST(PositionConverter, SemanticTokensAreEncodedAgain) {
    // (line, start, length) in bytes: (1, 7, 2), (2, 0, 2), (2, 6, 3).
    const std::vector<SemanticToken> bytes = {{1, 7, 2, 9, 0}, {1, 0, 2, 9, 0}, {0, 6, 3, 9, 0}};
    const std::vector<SemanticToken> units = {{1, 3, 2, 9, 0}, {1, 0, 2, 9, 0}, {0, 4, 3, 9, 0}};
    EXPECT_EQ(PositionConverter(kText, PositionEncoding::utf16).tokens_to_client(bytes), units);
    EXPECT_EQ(PositionConverter(kText, PositionEncoding::utf8).tokens_to_client(bytes), bytes);
    // A token that covers the emoji counts it as two units.
    const std::vector<SemanticToken> wide = {{2, 0, 6, 7, 0}};
    EXPECT_EQ(PositionConverter(kText, PositionEncoding::utf16).tokens_to_client(wide),
              (std::vector<SemanticToken>{{2, 0, 4, 7, 0}}));
}

TEST(PositionConverter, SymbolChildrenAndDiagnostics) {
    const PositionConverter utf16(kText, PositionEncoding::utf16);
    DocumentSymbol child{.name = "a", .range = {{1, 8}, {1, 9}}, .selection_range = {{1, 8}, {1, 9}}};
    DocumentSymbol parent{.name = "p", .range = {{1, 0}, {1, 9}}, .selection_range = {{1, 7}, {1, 9}},
                          .children = std::vector{child}};
    const auto converted = utf16.each_to_client(std::vector{parent});
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0].range, (Range{{1, 0}, {1, 5}}));
    EXPECT_EQ(converted[0].selection_range, (Range{{1, 3}, {1, 5}}));
    ASSERT_TRUE(converted[0].children);
    EXPECT_EQ((*converted[0].children)[0].range, (Range{{1, 4}, {1, 5}}));

    Diagnostic diagnostic;
    diagnostic.range = {{2, 6}, {2, 7}};
    EXPECT_EQ(utf16.each_to_client(std::vector{diagnostic})[0].range, (Range{{2, 4}, {2, 5}}));
}

TEST(PositionEncodingChoice, NamesOfTheEncodings) {
    EXPECT_EQ(position_encoding_name(PositionEncoding::utf8), "utf-8");
    EXPECT_EQ(position_encoding_name(PositionEncoding::utf16), "utf-16");
    EXPECT_EQ(choose_position_encoding({}), PositionEncoding::utf16);
    EXPECT_EQ(choose_position_encoding({"utf-32", "utf-8"}), PositionEncoding::utf8);
}

}  // namespace
}  // namespace trovik::lsp
