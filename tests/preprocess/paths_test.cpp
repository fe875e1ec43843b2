/*
 * Checks the preprocessor's path helpers in two layers. The first is the path_syntax functions,
 * which take a PathStyle, so POSIX and Windows spelling rules can both be tested on any host. The
 * second is the fs::path wrappers, which follow the host's own rules. Each syntax test is a table
 * of rows run through one function, with a failure message naming the inputs and the style. The
 * filesystem tests build a temporary SourceTree, so existence, canonical form and symbolic links
 * are checked against real files that are removed when each test ends.
 */
#include "preprocess/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "preprocess/path_syntax.h"
#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

namespace fs = std::filesystem;
using path_syntax::PathStyle;

// Short aliases keep each table row on one line; a row's style field picks which rule set it
// checks, whatever the host is.
constexpr PathStyle posix = PathStyle::posix;
constexpr PathStyle windows = PathStyle::windows;

// One row of the same_path table: whether a and b must compare equal under the given style.
struct SameRow {
    PathStyle style;
    const char* a;
    const char* b;
    bool same;
};

TEST(PathSyntax, SamePathComparesComponents) {
    const std::vector<SameRow> rows = {
        {posix, "a/b", "a//b", true},
        {posix, "a/b/", "a/b", true},
        {posix, "a/./b", "a/b", true},
        {posix, "/a/b", "/a/b/.", true},
        {posix, "./a", "a", false},  // a leading "." counts
        {posix, "a/../b", "b", false},
        {posix, "/a", "a", false},
        {posix, "A", "a", false},
        {posix, "a\\b", "a/b", false},
        {posix, "", "", true},
        {windows, "C:\\a\\b", "C:/a//b/", true},
        {windows, "c:\\a", "C:\\a", false},
        {windows, "C:a", "C:\\a", false},
        {windows, "\\\\server\\share", "\\\\server\\share\\", true},
        {windows, "//server/share/x", "\\\\server\\share\\x", true},
        {windows, "\\\\server\\share\\x", "\\\\server\\other\\x", false},
        {windows, "\\\\?\\C:\\a", "C:\\a", false},
        {windows, "\\\\?\\C:\\a\\b", "\\\\?\\C:\\a\\b\\", true},
        {windows, "\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b", false},  // "/" is a name byte in a verbatim path
        {windows, "\\\\?\\C:\\a\\.", "\\\\?\\C:\\a", false},
    };
    // Each row is checked on its own, so one mismatch reports its pair and style and the other
    // rows still run.
    for (const SameRow& row : rows) {
        EXPECT_EQ(path_syntax::same_path(row.a, row.b, row.style), row.same)
            << row.a << " vs " << row.b << (row.style == windows ? " (windows)" : " (posix)");
    }
}

// One row of the parent_directory table; parent is nullopt when the path has no parent at all:
// empty, a root alone, a bare drive or a share root.
struct ParentRow {
    PathStyle style;
    const char* path;
    std::optional<std::string> parent;
};

// Trailing separators and "." components are skipped before the last name is removed, so "a/b/"
// gives "a", while "a/.." gives "a" because ".." counts as a name. A single relative name has the
// empty parent "", which differs from nullopt. A share's parent keeps the root's trailing
// separator, and in a verbatim path "a/b" is one name, so its parent is the drive root.
TEST(PathSyntax, ParentDirectory) {
    const std::vector<ParentRow> rows = {
        {posix, "", std::nullopt},
        {posix, "/", std::nullopt},
        {posix, "//", std::nullopt},
        {posix, "a", ""},
        {posix, "/a", "/"},
        {posix, "a/b", "a"},
        {posix, "a/b/", "a"},
        {posix, "a//b", "a"},
        {posix, "a/./b", "a"},
        {posix, "./a", "."},
        {posix, "a/..", "a"},
        {posix, "/x/y/z.wgsl", "/x/y"},
        {windows, "C:", std::nullopt},
        {windows, "C:\\", std::nullopt},
        {windows, "C:/", std::nullopt},
        {windows, "\\\\server\\share", std::nullopt},
        {windows, "\\\\server\\share\\", std::nullopt},
        {windows, "\\\\?\\C:\\", std::nullopt},
        {windows, "\\\\server\\share\\x", "\\\\server\\share\\"},
        {windows, "C:x", "C:"},
        {windows, "C:\\a\\b.wgsl", "C:\\a"},
        {windows, "C:/a/b.wgsl", "C:/a"},
        {windows, "a\\b", "a"},
        {windows, "\\\\?\\C:\\a\\b", "\\\\?\\C:\\a"},
        {windows, "\\\\?\\C:\\a/b", "\\\\?\\C:\\"},
    };
    for (const ParentRow& row : rows) {
        EXPECT_EQ(path_syntax::parent_directory(row.path, row.style), row.parent)
            << row.path << (row.style == windows ? " (windows)" : " (posix)");
    }
}

// One row of the join_path table: the exact string expected from joining b onto a.
struct JoinRow {
    PathStyle style;
    const char* a;
    const char* b;
    const char* joined;
};

TEST(PathSyntax, Join) {
    const std::vector<JoinRow> rows = {
        {posix, "a", "b", "a/b"},
        {posix, "a/", "b", "a/b"},
        {posix, "", "b", "b"},
        {posix, "a", "/b", "/b"},
        {posix, "/r", "", "/r/"},
        {posix, "a", "../b", "a/../b"},  // no normalisation
        {windows, "C:\\p", "x.wgsl", "C:\\p\\x.wgsl"},
        {windows, "C:\\p\\", "x.wgsl", "C:\\p\\x.wgsl"},
        {windows, "C:/p/", "x.wgsl", "C:/p/x.wgsl"},
        {windows, "C:", "x", "C:x"},
        {windows, "", "x", "x"},
        {windows, "C:\\proj", "libs/core", "C:\\proj\\libs/core"},
        {windows, "C:\\p", "D:\\x", "D:\\x"},
        {windows, "C:\\p", "C:x", "C:x"},
        {windows, "C:\\p", "C:/x.wgsl", "C:/x.wgsl"},
        {windows, "C:\\p\\q", "\\x", "C:\\x"},
        {windows, "C:\\p", "/x", "C:/x"},
        {windows, "rel", "\\x", "\\x"},
        {windows, "\\\\srv\\sh\\a", "\\b", "\\\\srv\\sh\\b"},
        {windows, "C:\\p", "\\\\server\\share\\x.wgsl", "\\\\server\\share\\x.wgsl"},
        {windows, "C:\\p", "\\\\?\\D:\\x", "\\\\?\\D:\\x"},
        {windows, "C:\\p", "..\\x", "C:\\p\\..\\x"},
        {windows, "\\\\?\\C:\\a\\b", "..\\c.wgsl", "\\\\?\\C:\\a\\c.wgsl"},
        {windows, "\\\\?\\C:\\a\\b", "../c.wgsl", "\\\\?\\C:\\a\\c.wgsl"},
        {windows, "\\\\?\\C:\\a", "./x/./y", "\\\\?\\C:\\a\\x\\y"},
        {windows, "\\\\?\\C:\\a", "..\\..\\..\\x", "\\\\?\\C:\\x"},
        {windows, "\\\\?\\C:\\a\\b", "\\x", "\\\\?\\C:\\x"},
        {windows, "\\\\?\\C:\\a", "", "\\\\?\\C:\\a\\"},
        {windows, "\\\\?\\UNC\\srv\\sh\\a", "..\\b", "\\\\?\\UNC\\srv\\sh\\b"},
    };
    for (const JoinRow& row : rows) {
        EXPECT_EQ(path_syntax::join_path(row.a, row.b, row.style), row.joined)
            << row.a << " + " << row.b << (row.style == windows ? " (windows)" : " (posix)");
    }
}

// A path is absolute only when it names its root fully: on Windows "\a" and "/a" lack a drive, and
// "C:a" and "C:" lack a root separator, while on POSIX "C:/a" is just a relative name.
TEST(PathSyntax, IsAbsolute) {
    const std::vector<std::pair<PathStyle, const char*>> absolute = {
        {posix, "/a"},          {posix, "/"},
        {windows, "C:\\a"},     {windows, "C:/a"},
        {windows, "\\\\server\\share"}, {windows, "\\\\?\\C:\\a"},
        {windows, "\\\\?\\UNC\\srv\\sh"},
    };
    const std::vector<std::pair<PathStyle, const char*>> relative = {
        {posix, "a"}, {posix, ""}, {posix, "C:/a"},
        {windows, "C:a"}, {windows, "\\a"}, {windows, "/a"}, {windows, "a\\b"}, {windows, "C:"},
    };
    for (const auto& [style, p] : absolute) EXPECT_TRUE(path_syntax::is_absolute_path(p, style)) << p;
    for (const auto& [style, p] : relative) EXPECT_FALSE(path_syntax::is_absolute_path(p, style)) << p;
}

// The fs::path wrappers apply the rules of the host.
TEST(Paths, WrappersFollowHostRules) {
#ifdef _WIN32
    // On the host's rules, separator kind and a trailing separator do not matter, as in the
    // Windows rows of the tables above.
    EXPECT_TRUE(same_path("C:\\a\\b", "C:/a/b/"));
    EXPECT_EQ(parent_directory("C:\\"), std::nullopt);
    EXPECT_EQ(parent_directory("C:\\a\\b.wgsl"), fs::path("C:\\a"));
    // Comparing native() strings checks the exact spelling, which fs::path equality alone would
    // not, since it compares component by component.
    EXPECT_EQ(join_path("C:", "x").native(), fs::path("C:x").native());
    EXPECT_EQ(join_path("\\\\?\\C:\\a\\b", "../c.wgsl").native(), fs::path("\\\\?\\C:\\a\\c.wgsl").native());
    EXPECT_TRUE(is_absolute_path("C:\\a"));
    EXPECT_FALSE(is_absolute_path("\\a"));
#else
    EXPECT_TRUE(same_path("/a//b/./", "/a/b"));
    EXPECT_FALSE(same_path("/a/b", "/a/c"));
    EXPECT_EQ(parent_directory("/"), std::nullopt);
    EXPECT_EQ(parent_directory(""), std::nullopt);
    // A bare name has the empty path as its parent, not nullopt, matching the "a" row of the
    // syntax table.
    EXPECT_EQ(parent_directory("x.wgsl"), fs::path());
    EXPECT_EQ(parent_directory("/a/b.wgsl"), fs::path("/a"));
    EXPECT_EQ(join_path("/a", "b.wgsl").native(), "/a/b.wgsl");
    EXPECT_EQ(join_path("/a", "/b.wgsl").native(), "/b.wgsl");
    EXPECT_TRUE(is_absolute_path("/a"));
    EXPECT_FALSE(is_absolute_path("a"));
#endif
    // Non-ASCII names survive the round trip through the helpers.
    const fs::path name(u8"d\u00e9j\u00e0/\u00fc.wgsl");
    // The u8 literals build the paths from UTF-8, so the non-ASCII check does not depend on the
    // host's narrow encoding.
    EXPECT_EQ(parent_directory(name), fs::path(u8"d\u00e9j\u00e0"));
    EXPECT_TRUE(same_path(join_path(fs::path(u8"d\u00e9j\u00e0"), fs::path(u8"\u00fc.wgsl")), name));
}

// Runs on real files in a fresh temporary tree, whose root the fixture has already made canonical.
TEST(Paths, ExistenceAndCanonicalForm) {
    testing_support::SourceTree tree;
    const fs::path file = tree.write("sub/a.wgsl", "x");
    const fs::path folder = tree.root() / "sub";

    EXPECT_TRUE(path_exists(file));
    EXPECT_TRUE(path_exists(folder));
    EXPECT_FALSE(path_exists(tree.root() / "missing.wgsl"));
    // An empty path counts as missing; it does not stand for the current directory.
    EXPECT_FALSE(path_exists(fs::path()));

    // The "../sub/./a.wgsl" spelling is resolved against the disk, so the result must name the
    // same file as the file's own canonical path and already be in lexically normal form.
    auto canonical = canonical_path(join_path(folder, "../sub/./a.wgsl"));
    ASSERT_TRUE(canonical.has_value());
    auto expected = canonical_path(file);
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(same_path(*canonical, *expected));
    EXPECT_EQ(canonical->lexically_normal(), *canonical);
#ifdef _WIN32
    // A plain path, not the verbatim form.
    EXPECT_FALSE(canonical->u8string().starts_with(u8"\\\\?\\")) << canonical->string();
#endif

    // A missing file comes back as an error value holding no_such_file_or_directory rather than as
    // an exception.
    auto missing = canonical_path(tree.root() / "missing.wgsl");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

#ifndef _WIN32
// POSIX only: path_exists follows a link to its target, so a link whose target is absent counts as
// missing.
TEST(Paths, ExistenceFollowsSymbolicLinks) {
    testing_support::SourceTree tree;
    const fs::path target = tree.write("target.wgsl", "x");
    fs::create_symlink(target, tree.root() / "good.wgsl");
    fs::create_symlink(tree.root() / "gone.wgsl", tree.root() / "dangling.wgsl");
    EXPECT_TRUE(path_exists(tree.root() / "good.wgsl"));
    EXPECT_FALSE(path_exists(tree.root() / "dangling.wgsl"));
}
#endif

}  // namespace
}  // namespace trovik::preprocess
