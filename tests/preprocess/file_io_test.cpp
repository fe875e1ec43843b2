#include "preprocess/file_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsMalformedSequences) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"", true},
        {"plain ascii\r\n", true},
        {"\xC3\xA9", true},                // U+00E9
        {"\xEF\xBB\xBF", true},            // U+FEFF
        {"\xED\x9F\xBF", true},            // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},            // U+E000, just above them
        {"\xF0\x9F\x98\x80", true},        // U+1F600
        {"\xF4\x8F\xBF\xBF", true},        // U+10FFFF
        {std::string("a\0b", 3), true},    // NUL is a character
        {"\x80", false},                   // lone continuation byte
        {"\xC3", false},                   // truncated
        {"\xE2\x82", false},               // truncated
        {"\xF0\x9F\x98", false},           // truncated
        {"\xC3\x28", false},               // bad continuation
        {"\xC0\xAF", false},               // overlong "/"
        {"\xC1\xBF", false},               // overlong
        {"\xE0\x80\xAF", false},           // overlong
        {"\xE0\x9F\xBF", false},           // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false},       // overlong U+FFFF
        {"\xED\xA0\x80", false},           // surrogate U+D800
        {"\xED\xBF\xBF", false},           // surrogate U+DFFF
        {"\xF4\x90\x80\x80", false},       // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"ok\xE2\x82\xAC" "then\xFE", false},
    };
    for (const auto& [text, valid] : rows) {
        std::string hex;
        for (unsigned char c : text) hex += std::to_string(c) + " ";
        EXPECT_EQ(is_valid_utf8(text), valid) << hex;
    }
}

TEST(ReadTextFile, ReadsWholeFileBytesUnchanged) {
    testing_support::SourceTree tree;
    std::string big(200000, 'x');
    big += "\xC3\xA9\r\nend\r";
    const auto path = tree.write("big.wgsl", big);
    auto text = read_text_file(path);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, big);

    auto empty = read_text_file(tree.write("empty.wgsl", ""));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
}

TEST(ReadTextFile, Failures) {
    testing_support::SourceTree tree;
    auto missing = read_text_file(tree.root() / "missing.wgsl");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    auto folder = read_text_file(tree.root());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), std::errc::is_a_directory);

    auto invalid = read_text_file(tree.write("bad.wgsl", "fn main() {}\n\xC0\xAF\n"));
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error(), std::errc::illegal_byte_sequence);
}

}  // namespace
}  // namespace trovik::preprocess
