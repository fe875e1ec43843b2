#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lsp/path_text.h"
#include "lsp/workspace.h"

namespace trovik::lsp {
namespace {

TEST(UriToPath, FileUrisBecomePathsByteForByte) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///C:/work/a.wgsl", "C:/work/a.wgsl"},
        {"file:///c:/work/a.wgsl", "c:/work/a.wgsl"},
        {"file:///home/a.wgsl", "/home/a.wgsl"},
        {"file:///1:/a.wgsl", "/1:/a.wgsl"},  // a digit is no drive letter
        {"file:///C:", "C:"},
        {"file:///", "/"},
        {"file://", ""},
        {"file://server/share/a.wgsl", "server/share/a.wgsl"},
        {"file:///c%3A/a.wgsl", "/c%3A/a.wgsl"},  // no percent-decoding
        {"file:///my dir/\xC3\xA9.wgsl", "/my dir/\xC3\xA9.wgsl"},
        {"FILE:///C:/a.wgsl", std::nullopt},
        {"untitled:Untitled-1", std::nullopt},
        {"file:/", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto path = uri_to_path(c.uri);
        ASSERT_EQ(path.has_value(), c.path.has_value()) << c.uri;
        if (path) EXPECT_EQ(path_text(*path), *c.path) << c.uri;
    }
}

TEST(PathToUri, SlashesPrefixesAndSchemes) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"\\\\?\\C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"\\\\.\\C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"/home/a.wgsl", "file:///home/a.wgsl"},
        {"\\\\server\\share\\a.wgsl", "file:////server/share/a.wgsl"},
        {"\\\\?\\UNC\\server\\share\\a.wgsl", "file:///UNC/server/share/a.wgsl"},
        {"", "file:///"},
        {"C:\\my dir\\a%#.wgsl", "file:///C:/my dir/a%#.wgsl"},  // no percent-encoding
    };
    for (const Case& c : cases) EXPECT_EQ(path_to_uri(path_from_text(c.path)), c.uri) << c.path;
}

TEST(PathText, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_valid_utf8("\xC3"), "\xEF\xBF\xBD");                  // truncated sequence
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(to_valid_utf8("\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80"), "\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(path_to_uri(path_from_text("/x/\xC3\xA9")), "file:///x/\xC3\xA9");
}

}  // namespace
}  // namespace trovik::lsp
