/*
 * Checks is_valid_utf8 and read_text_file on files written through testing_support::SourceTree.
 * read_text_file returns the file's bytes unchanged, or an error whose std::errc code or message
 * identifies the problem. The cases are a missing file, a folder, invalid UTF-8, a size over the
 * limit and, outside Windows, a file that is not regular.
 */
#include "preprocess/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

// Well-formed here means shortest encodings only, no surrogate code points and nothing above
// U+10FFFF, as the failing rows show.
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
        // Prints each byte as a decimal number, so a failing row is readable even when its bytes
        // are not printable.
        for (unsigned char c : text) hex += std::to_string(c) + " ";
        EXPECT_EQ(is_valid_utf8(text), valid) << hex;
    }
}

TEST(ReadTextFile, ReadsWholeFileBytesUnchanged) {
    testing_support::SourceTree tree;
    std::string big(200000, 'x');
    // The CR LF and the final lone CR must come back as written: no line endings are translated,
    // and the file need not end in a newline.
    big += "\xC3\xA9\r\nend\r";
    const auto path = tree.write("big.wgsl", big);
    auto text = read_text_file(path);
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, big);

    // An empty file yields an empty string, not an error.
    auto empty = read_text_file(tree.write("empty.wgsl", ""));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
}

TEST(ReadTextFile, Failures) {
    testing_support::SourceTree tree;
    auto missing = read_text_file(tree.root() / "missing.wgsl");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);

    auto folder = read_text_file(tree.root());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().code, std::errc::is_a_directory);

    // The file opens and reads, but the overlong byte pair makes its content invalid, and that is
    // reported as illegal_byte_sequence.
    auto invalid = read_text_file(tree.write("bad.wgsl", "fn main() {}\n\xC0\xAF\n"));
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().code, std::errc::illegal_byte_sequence);
}

TEST(ReadTextFile, SizeLimit) {
    testing_support::SourceTree tree;
    const auto path = tree.write("ten.wgsl", "0123456789");
    // The limit is inclusive: a 10-byte file passes with limit 10 and is refused with limit 9, and
    // the message gives both numbers in bytes.
    EXPECT_EQ(read_text_file(path, 10).value_or("refused"), "0123456789");
    auto refused = read_text_file(path, 9);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "file too large: 10 bytes, limit 9 bytes");

    // One byte over the real limit, without writing it: the size alone refuses it.
    const auto sparse = tree.write("sparse.wgsl", "");
    // By the expected message, kMaxFileBytes + 1 is 67108865, one byte over 64 MiB (67108864). For
    // the default limit the message states the limit as 64 MiB rather than as a byte count.
    std::filesystem::resize_file(sparse, kMaxFileBytes + 1);
    refused = read_text_file(sparse);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "file too large: 67108865 bytes, limit 64 MiB");
}

#ifndef _WIN32
TEST(ReadTextFile, FollowsLinksAndRefusesSpecialFilesWithoutBlocking) {
    testing_support::SourceTree tree;
    const auto target = tree.write("target.wgsl", "linked");
    std::filesystem::create_symlink(target, tree.root() / "link.wgsl");
    EXPECT_EQ(read_text_file(tree.root() / "link.wgsl").value_or("refused"), "linked");

    // A FIFO without a writer would block an ordinary open forever;
    // /dev/zero would never end.
    const auto fifo = tree.root() / "fifo.wgsl";
    // mkfifo creates the pipe with owner read and write; the test cannot go on without it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, tree.root() / "fifo-link.wgsl");
    // A link to a regular file is followed, but a link to the FIFO is refused just like the FIFO
    // itself. /dev/zero, a character device, gets the same message.
    for (const std::filesystem::path& special : {fifo, tree.root() / "fifo-link.wgsl", std::filesystem::path("/dev/zero")}) {
        auto refused = read_text_file(special);
        ASSERT_FALSE(refused.has_value()) << special;
        EXPECT_EQ(refused.error().message(), "not a regular file") << special;
    }
}
#endif

}  // namespace
}  // namespace trovik::preprocess
