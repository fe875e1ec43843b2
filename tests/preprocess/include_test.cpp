/*
 * Checks the three steps of an #include. parse_include splits the directive's argument into a
 * quoted or angle IncludePath, and resolve_package_include maps an angle path to a package folder
 * by the text before its first slash. resolve_include then joins either kind onto a base folder
 * and checks that the target exists. The ResolveInclude fixture writes a small tree and registers
 * two packages, one pointing at a folder that is never created.
 */
#include "preprocess/include.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "preprocess/paths.h"
#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

namespace fs = std::filesystem;
using Kind = IncludePath::Kind;

// Returns the path's UTF-8 bytes as a std::string, so expected messages can be built from it the
// same way on each platform.
std::string text_of(const fs::path& p) {
    const std::u8string t = p.u8string();
    return std::string(t.begin(), t.end());
}

// Leading white space, Unicode spaces included, is trimmed, and text after the closing delimiter
// is ignored. The text between the delimiters is kept exactly, blanks included. There are no
// escapes: in the row with a backslash before an inner quote, the backslash stays in the path and
// that quote closes it. Messages echo the trimmed argument, so three blanks leave nothing after
// the colon.
TEST(ParseInclude, FormsAndMessages) {
    using Expected = std::variant<IncludePath, std::string>;
    const std::vector<std::pair<std::string, Expected>> rows = {
        {"\"a.wgsl\" // note", IncludePath{Kind::quoted, "a.wgsl"}},
        {"<lib/x.wgsl>more", IncludePath{Kind::angle, "lib/x.wgsl"}},
        {"  \t\"a.wgsl\"  ", IncludePath{Kind::quoted, "a.wgsl"}},
        {"\xE3\x80\x80\"a.wgsl\"", IncludePath{Kind::quoted, "a.wgsl"}},  // Unicode space trimmed
        {"\"a>b.wgsl\"", IncludePath{Kind::quoted, "a>b.wgsl"}},
        {"<a\"b>", IncludePath{Kind::angle, "a\"b"}},
        {"\" lead.wgsl\"", IncludePath{Kind::quoted, " lead.wgsl"}},
        {"< lib/x.wgsl >", IncludePath{Kind::angle, " lib/x.wgsl "}},
        {"\"a\\\"b\"", IncludePath{Kind::quoted, "a\\"}},  // no escapes
        {"a.wgsl", std::string("invalid #include syntax: a.wgsl")},
        {"", std::string("invalid #include syntax: ")},
        {"   ", std::string("invalid #include syntax: ")},
        {"X \"a.wgsl\"", std::string("invalid #include syntax: X \"a.wgsl\"")},
        {"\"\"", std::string("empty path in #include")},
        {"<>", std::string("empty path in #include")},
        {"\"", std::string("unclosed \" in #include")},
        {"\"a.wgsl", std::string("unclosed \" in #include")},
        {"<", std::string("unclosed < in #include")},
        {"<lib/x.wgsl", std::string("unclosed < in #include")},
    };
    for (const auto& [argument, expected] : rows) {
        const auto result = parse_include(argument);
        if (const auto* path = std::get_if<IncludePath>(&expected)) {
            ASSERT_TRUE(result.has_value()) << argument << ": " << result.error();
            EXPECT_EQ(*result, *path) << argument;
        } else {
            ASSERT_FALSE(result.has_value()) << argument;
            EXPECT_EQ(result.error(), std::get<std::string>(expected)) << argument;
        }
    }
}

// The whole text is trimmed, and the part before the first slash must equal a package name
// exactly; case and blanks count, and a backslash is not a separator. The rest is joined onto that
// package's folder. The empty name is a valid key, so /x.wgsl uses it, while a text with no slash
// matches nothing.
TEST(ResolvePackageInclude, SplitsAtTheFirstSlash) {
    const PackageMap packages = {{"lib", "/pkgs/lib"}, {"", "/pkgs/unnamed"}, {"a b", "/pkgs/ab"}};
    const std::vector<std::pair<std::string, std::optional<fs::path>>> rows = {
        {"lib/x.wgsl", join_path("/pkgs/lib", "x.wgsl")},
        {"lib/sub/x.wgsl", join_path("/pkgs/lib", "sub/x.wgsl")},
        {"  lib/x.wgsl ", join_path("/pkgs/lib", "x.wgsl")},
        {"lib/", join_path("/pkgs/lib", "")},
        {"/x.wgsl", join_path("/pkgs/unnamed", "x.wgsl")},
        {"a b/x.wgsl", join_path("/pkgs/ab", "x.wgsl")},
        {"lib", std::nullopt},
        {"lib\\x.wgsl", std::nullopt},
        {"Lib/x.wgsl", std::nullopt},
        {"other/x.wgsl", std::nullopt},
    };
    for (const auto& [include, expected] : rows) {
        EXPECT_EQ(resolve_package_include(packages, include), expected) << include;
    }
    // With no packages, or with no entry for the empty name, nothing resolves.
    EXPECT_EQ(resolve_package_include({}, "lib/x.wgsl"), std::nullopt);
    EXPECT_EQ(resolve_package_include({{"lib", "/pkgs/lib"}}, "/x.wgsl"), std::nullopt);
}

// For each test, builds a tree with a main file under src, files beside and above it, and a lib
// folder. The options map lib to that folder and gone to a folder that does not exist.
class ResolveInclude : public ::testing::Test {
protected:
    testing_support::SourceTree tree;
    PreprocessOptions options;

    void SetUp() override {
        tree.write("src/main.wgsl", "");
        tree.write("src/a.wgsl", "");
#ifndef _WIN32
        tree.write("src/a>b.wgsl", "");  // ">" is not allowed in Windows file names
#endif
        tree.write("src/ lead.wgsl", "");
        tree.write("common.wgsl", "");
        tree.write("lib/x.wgsl", "");
        tree.write("lib/sub/y.wgsl", "");
        options.packages["lib"] = tree.root() / "lib";
        options.packages["gone"] = tree.root() / "nowhere";
    }

    // The including file used for quoted paths; its parent folder, src, is the base they are
    // joined onto.
    fs::path main_file() const { return tree.root() / "src" / "main.wgsl"; }
};

TEST_F(ResolveInclude, QuotedPathsAreRelativeToTheIncludingFile) {
    auto a = resolve_include({Kind::quoted, "a.wgsl"}, main_file(), options);
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(*a, join_path(tree.root() / "src", "a.wgsl"));

    // The result is the joined path, not a canonical one, so it may still contain ..; both sides
    // are canonicalized before same_path compares them.
    auto up = resolve_include({Kind::quoted, "../common.wgsl"}, main_file(), options);
    ASSERT_TRUE(up.has_value()) << up.error();
    auto canonical = canonical_path(*up);
    ASSERT_TRUE(canonical.has_value());
    EXPECT_TRUE(same_path(*canonical, *canonical_path(tree.root() / "common.wgsl")));

#ifndef _WIN32
    EXPECT_TRUE(resolve_include({Kind::quoted, "a>b.wgsl"}, main_file(), options).has_value());
#endif
    EXPECT_TRUE(resolve_include({Kind::quoted, " lead.wgsl"}, main_file(), options).has_value());

    // An existing folder passes; reading it fails later.
    auto folder = resolve_include({Kind::quoted, "../lib"}, main_file(), options);
    ASSERT_TRUE(folder.has_value());

    // An absolute quoted path is used as written.
    const fs::path absolute = tree.root() / "lib" / "x.wgsl";
    // The including file's folder, /elsewhere, plays no part for an absolute include.
    auto direct = resolve_include({Kind::quoted, text_of(absolute)}, fs::path("/elsewhere/main.wgsl"), options);
    ASSERT_TRUE(direct.has_value()) << direct.error();
    EXPECT_EQ(*direct, absolute);
}

TEST_F(ResolveInclude, QuotedFailures) {
    auto missing = resolve_include({Kind::quoted, "nope.wgsl"}, main_file(), options);
    ASSERT_FALSE(missing.has_value());
    const fs::path candidate = join_path(tree.root() / "src", "nope.wgsl");
    // The message gives the include as written and the joined candidate path.
    EXPECT_EQ(missing.error(), "included file not found: nope.wgsl (resolved to " + text_of(candidate) + ")");

    // Neither an empty path nor the root has a parent folder to join onto.
    for (const fs::path& including : {fs::path(), fs::path("/")}) {
        auto none = resolve_include({Kind::quoted, "a.wgsl"}, including, options);
        ASSERT_FALSE(none.has_value());
        EXPECT_EQ(none.error(), "cannot determine parent directory");
    }

    // A bare name resolves against the current directory.
    auto bare = resolve_include({Kind::quoted, "surely-not-here-4711.wgsl"}, fs::path("untitled.wgsl"), options);
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error(),
              "included file not found: surely-not-here-4711.wgsl (resolved to surely-not-here-4711.wgsl)");
}

TEST_F(ResolveInclude, AnglePathsUsePackages) {
    // Angle includes ignore the including file, so even an empty path works. The leading and
    // trailing blanks in the next case are trimmed before the lookup.
    auto x = resolve_include({Kind::angle, "lib/x.wgsl"}, fs::path(), options);
    ASSERT_TRUE(x.has_value()) << x.error();
    EXPECT_EQ(*x, join_path(tree.root() / "lib", "x.wgsl"));

    auto y = resolve_include({Kind::angle, " lib/sub/y.wgsl "}, main_file(), options);
    ASSERT_TRUE(y.has_value()) << y.error();
    EXPECT_EQ(*y, join_path(tree.root() / "lib", "sub/y.wgsl"));

    // lib/ names the package folder itself, which exists.
    EXPECT_TRUE(resolve_include({Kind::angle, "lib/"}, main_file(), options).has_value());

    // Each failure gives the same message with the text exactly as written, blanks included. This
    // covers no slash, no such package, a package whose folder is missing and a missing file in a
    // real package.
    for (const std::string text : {"lib", "lib\\x.wgsl", "Lib/x.wgsl", "gone/x.wgsl", "lib/missing.wgsl",
                                   "/x.wgsl", " lib/missing.wgsl "}) {
        auto failed = resolve_include({Kind::angle, text}, main_file(), options);
        ASSERT_FALSE(failed.has_value()) << text;
        EXPECT_EQ(failed.error(), "cannot resolve package include: " + text);
    }
    // Default options register no packages, so a path that resolved above now fails.
    auto empty_map = resolve_include({Kind::angle, "lib/x.wgsl"}, main_file(), PreprocessOptions{});
    ASSERT_FALSE(empty_map.has_value());
    EXPECT_EQ(empty_map.error(), "cannot resolve package include: lib/x.wgsl");
}

}  // namespace
}  // namespace trovik::preprocess
