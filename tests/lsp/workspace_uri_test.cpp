/*
 * Tests conversion between file URIs and paths. uri_to_path decodes percent escapes once, puts
 * drive letters in upper case, turns a host into a leading "//" except for localhost, drops query
 * and fragment, and refuses other schemes, an upper-case scheme and an encoded NUL. path_to_uri
 * reverses this: backslashes become slashes, the "\\?\" and "\\.\" prefixes are removed, and
 * characters outside the allowed path set are escaped. Further tests check a round trip, include
 * resolution from a document URI with an escaped space, and to_valid_utf8.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lsp/path_text.h"
#include "lsp/protocol/uri.h"
#include "lsp/compile.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

TEST(UriToPath, FileUrisBecomeDecodedPaths) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///C:/work/a.wgsl", "C:/work/a.wgsl"},
        {"file:///c:/work/a.wgsl", "C:/work/a.wgsl"},     // either case of drive letter
        {"file:///c%3A/Users/x/a.wgsl", "C:/Users/x/a.wgsl"},  // the form VS Code sends
        {"file:///D%3a/a.wgsl", "D:/a.wgsl"},
        {"file:///home/a.wgsl", "/home/a.wgsl"},
        {"file:///1:/a.wgsl", "/1:/a.wgsl"},              // a digit is no drive letter
        {"file:///C:", "C:"},
        {"file:///", "/"},
        {"file://", ""},
        {"file:///home/me/my%20dir/doc.wgsl", "/home/me/my dir/doc.wgsl"},
        {"file:///a%23b.wgsl", "/a#b.wgsl"},
        {"file:///100%25.wgsl", "/100%.wgsl"},            // decoded once, not twice
        {"file:///100%2541.wgsl", "/100%41.wgsl"},
        {"file:///caf%C3%A9/%E5%85%89.wgsl", "/caf\xC3\xA9/\xE5\x85\x89.wgsl"},
        {"file:///my dir/\xC3\xA9.wgsl", "/my dir/\xC3\xA9.wgsl"},  // unescaped text passes as it is
        {"file:///a%zz%2.wgsl", "/a%zz%2.wgsl"},          // no escape: kept
        {"file:///a.wgsl?x=1#frag", "/a.wgsl"},
        {"file://server/share/a.wgsl", "//server/share/a.wgsl"},
        {"file:////server/share/a.wgsl", "//server/share/a.wgsl"},
        {"file://my%20server/share", "//my server/share"},
        {"file://localhost/etc/a.wgsl", "/etc/a.wgsl"},
        {"file://LocalHost/c%3A/a.wgsl", "C:/a.wgsl"},
        {"file:///a%00/b.wgsl", std::nullopt},            // a NUL would cut the path short
        {"FILE:///C:/a.wgsl", std::nullopt},
        {"untitled:Untitled-1", std::nullopt},
        {"file:/", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto path = uri_to_path(c.uri);
        // Presence is checked first, so a wrong nullopt fails the test before the path is
        // dereferenced.
        ASSERT_EQ(path.has_value(), c.path.has_value()) << c.uri;
        if (path) {
            EXPECT_EQ(path_text(*path), *c.path) << c.uri;
        }
    }
}

TEST(PathToUri, SlashesPrefixesSharesAndEscapes) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"\\\\?\\C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"\\\\.\\C:\\work\\a.wgsl", "file:///C:/work/a.wgsl"},
        {"/home/a.wgsl", "file:///home/a.wgsl"},
        {"\\\\server\\share\\a.wgsl", "file://server/share/a.wgsl"},
        {"\\\\?\\UNC\\server\\share\\a.wgsl", "file://server/share/a.wgsl"},
        {"//my server/share", "file://my%20server/share"},
        {"", "file:///"},
        {"C:\\my dir\\a%#?.wgsl", "file:///C:/my%20dir/a%25%23%3F.wgsl"},
        {"/x/caf\xC3\xA9/\xF0\x9F\x98\x80.wgsl", "file:///x/caf%C3%A9/%F0%9F%98%80.wgsl"},
        {"/a-b_c.d~e/!$&'()*+,;=:@/f.wgsl", "file:///a-b_c.d~e/!$&'()*+,;=:@/f.wgsl"},  // path characters stay
        {"/a\"b<c>[d]{e}^`|.wgsl", "file:///a%22b%3Cc%3E%5Bd%5D%7Be%7D%5E%60%7C.wgsl"},
    };
    for (const Case& c : cases) {
        const std::string uri = path_to_uri(path_from_text(c.path));
        EXPECT_EQ(uri, c.uri) << c.path;
        // Every URI produced must also pass is_valid_uri.
        EXPECT_TRUE(is_valid_uri(uri)) << uri;
    }
}

TEST(PathToUri, DecodingTheUriGivesThePathBack) {
    // Paths holding '#', '%', '?', spaces and non-ASCII text must survive encoding and decoding
    // unchanged, and so must the root "/".
    const char* paths[] = {
        "/home/me/my dir/doc.wgsl", "/a#b%c?d.wgsl", "/x/\xE5\x85\x89 \xF0\x9F\x98\x80.wgsl",
        "C:/Users/x/a b.wgsl",      "//server/share/a b.wgsl", "/",
    };
    for (const char* path : paths) {
        const auto back = uri_to_path(path_to_uri(path_from_text(path)));
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(path_text(*back), path);
    }
}

TEST(EscapedDocumentUri, IncludesResolveAgainstTheDecodedPath) {
    testing::TempDir dir;
    dir.write("my dir/inc.wgsl", "fn helper() -> i32 { return 1; }\n");
    const std::string main_text = "#include \"inc.wgsl\"\nfn f() -> i32 { return helper(); }\n";
    const auto main = dir.write("my dir/main.wgsl", main_text);
    // The URI is built by hand, escaping only spaces and turning backslashes into slashes, so this
    // test does not depend on path_to_uri.
    std::string uri = "file://";
    for (const char c : path_text(std::filesystem::canonical(main))) {
        if (c == ' ') {
            uri += "%20";
        } else {
            uri += c == '\\' ? '/' : c;
        }
    }
    if (!uri.starts_with("file:///")) uri.insert(7, "/");
    ASSERT_NE(uri.find("my%20dir"), std::string::npos);
    Workspace workspace(dir.path());
    update_document(workspace, uri, main_text);
    // No diagnostics and two files (main and the include) show that "inc.wgsl" was found next to
    // main in "my dir".
    EXPECT_TRUE(document_diagnostics(workspace, uri).empty());
    EXPECT_EQ(workspace.analyses.at(uri).files.size(), 2u);
}

TEST(PathText, InvalidUtf8BecomesReplacementCharacters) {
    // Each invalid byte becomes one replacement character, so a truncated sequence gives one and
    // an encoded surrogate gives three; the last case shows valid text, including an existing
    // replacement character, is returned unchanged.
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_valid_utf8("\xC3"), "\xEF\xBF\xBD");                  // truncated sequence
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(to_valid_utf8("\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80"), "\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace trovik::lsp
