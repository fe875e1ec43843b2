/*
 * Tests is_valid_uri against texts that follow or break RFC 3986 syntax. It also checks that Uri
 * keeps its text exactly as written, and that decode<Uri> reports a non-string differently from a
 * string that is not a URI.
 */
#include "lsp/protocol/uri.h"

#include <gtest/gtest.h>

namespace trovik::lsp {
namespace {

TEST(Uri, AcceptsTextsInRfc3986Syntax) {
  // Only syntax is checked here. An empty path after the scheme, bracketed IPv6 and IPvFuture
  // hosts, and ? or / inside the query and fragment are all accepted.
  const char* valid[] = {
      "file:///C:/work/shader.wgsl",
      "file:///home/u/a%20b.wgsl",
      "file://server/share/x.wgsl",
      "file:",
      "untitled:Untitled-1",
      "untitled:x",
      "https://user:pw@example.com:8080/a/b;p=1?q=1&r=/x?#frag/?",
      "http://[::1]:80/",
      "http://[2001:db8::7]/",
      "http://[::ffff:192.0.2.128]/",
      "http://[v7.fe80::a+en1]/",
      "http://192.168.0.1/",
      "git+ssh://host/path",
      "mailto:a@b.c",
      "x:/a//b",
      "file://host:/",
      "vscode-notebook-cell:/nb.ipynb#W0sZmlsZQ%3D%3D",
  };
  for (const char* text : valid) {
    EXPECT_TRUE(is_valid_uri(text)) << text;
  }
}

TEST(Uri, RejectsTextsOutsideTheSyntax) {
  // Among these, the following are rejected: a bare %, a % followed by non-hex digits, a second #,
  // a port with letters, more than eight IPv6 groups, and two :: in one address.
  const char* invalid[] = {
      "",
      "/just/a/path",
      "C|/x",
      "1file:///x",
      ":no-scheme",
      "file:///a b.wgsl",        // blank
      "file:///caf\xC3\xA9.wgsl",  // non-ASCII
      "file:///100%.wgsl",       // "%" without two hex digits
      "file:///a%2",
      "file:///a%zz",
      "file:///a\\b",
      "file:///a#b#c",
      "http://exa mple.com/",
      "http://host:80a/",
      "http://[::1/",
      "http://[1:2:3:4:5:6:7:8:9]/",
      "http://[1::2::3]/",
      "http://[::256.0.0.1]/",
      "http://a@b@c/",
      "http://h/a\"b",
      "file:///a<b>",
  };
  for (const char* text : invalid) {
    EXPECT_FALSE(is_valid_uri(text)) << text;
  }
}

TEST(Uri, KeepsTheTextAsWrittenAndDecodesFromJsonStrictly) {
  // The %20 is not decoded, so str() and the JSON form return the exact input.
  auto uri = Uri::parse("file:///C:/a%20b");
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->str(), "file:///C:/a%20b");
  EXPECT_EQ(uri->scheme(), "file");
  EXPECT_EQ(nlohmann::json(*uri), "file:///C:/a%20b");

  EXPECT_TRUE(decode<Uri>("untitled:1"));
  EXPECT_EQ(decode<Uri>("not a uri").error().message, "not a valid URI");
  EXPECT_EQ(decode<Uri>(7).error().message, "expected a URI string");
}

}  // namespace
}  // namespace trovik::lsp
