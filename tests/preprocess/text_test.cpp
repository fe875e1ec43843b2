#include "preprocess/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace trovik::preprocess {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, LineEndsAndCarriageReturns) {
    struct Case {
        std::string_view text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\nb", {"a\r", "b"}},  // only one "\r" is dropped
        {"a\rb", {"a\rb"}},          // a lone "\r" is no line end
        {"a\r", {"a\r"}},            // a final "\r" without "\n" stays
        {"\r\n", {""}},
        {" x \n\ty\t", {" x ", "\ty\t"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_lines(c.text), c.lines) << "text: " << testing::PrintToString(std::string(c.text));
    }
}

TEST(IdentifierBytes, OnlyAsciiLettersDigitsAndUnderscore) {
    for (int c = 0; c < 256; ++c) {
        const bool expected = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        EXPECT_EQ(is_identifier_byte(static_cast<unsigned char>(c)), expected) << c;
    }
}

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\n\v\f\r x \t", "x"},
        {"a b", "a b"},
        {"\xC2\xA0x\xC2\xA0", "x"},                     // no-break space
        {"\xE3\x80\x80x\xE2\x80\x83", "x"},             // ideographic space, em space
        {"\xC2\x85x\xE2\x80\xA8\xE2\x80\xA9", "x"},     // next line, line and paragraph separators
        {"\xE1\x9A\x80x\xE2\x80\xAF\xE2\x81\x9F", "x"}, // ogham, narrow no-break, math space
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},             // zero width space is not white space
        {"\xC3\xA9", "\xC3\xA9"},                       // a letter stays
        {"x\xA0", "x\xA0"},                             // a stray continuation byte stays
        {"\xC2", "\xC2"},                               // a truncated sequence stays
        {"\xE0\x80\xA0x", "\xE0\x80\xA0x"},             // overlong form of a space stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
    }
}

TEST(Trim, OneSidedForms) {
    EXPECT_EQ(trim_start(" \xC2\xA0" "a \xC2\xA0"), "a \xC2\xA0");
    EXPECT_EQ(trim_end(" \xC2\xA0" "a \xC2\xA0"), " \xC2\xA0" "a");
}

}  // namespace
}  // namespace trovik::preprocess
