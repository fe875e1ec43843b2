/*
 * Exercises the preprocessor's two entry points, preprocess_text for a text under a given file
 * name and preprocess_file for a file on disk, and the PathList registry that gives each file its
 * index. A result carries several parts: the output text, the files in first-seen order, and a
 * LineOrigin of file index and 1-based line for each output line. It also holds the final defines,
 * the indices of expanded output lines and the output ranges produced by each of the root's
 * includes. The fixture writes the sources into a SourceTree and compares file paths with their
 * canonical form. Failures come back as a PreprocessError variant holding a DirectiveError,
 * IoError or CircularIncludeError.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "preprocess/limits.h"
#include "preprocess/path_list.h"
#include "preprocess/paths.h"
#include "preprocess/preprocess.h"
#include "preprocess/run.h"
#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

using testing_support::SourceTree;
namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;
using Origins = std::vector<LineOrigin>;

// Even an empty text registers its file name as file 0 and hands back the configured defines
// unchanged.
TEST(PreprocessText, EmptyText) {
    PreprocessOptions options;
    options.defines = {{"X", "1"}};
    auto result = preprocess_text("", "untitled.wgsl", options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "");
    EXPECT_EQ(result->files, Paths{"untitled.wgsl"});
    EXPECT_TRUE(result->line_origins.empty());
    EXPECT_EQ(result->defines, options.defines);
}

TEST(PreprocessText, LinesAndOrigins) {
    struct Case {
        std::string_view text;
        std::string_view output;
        Origins origins;
    };
    const Case cases[] = {
        {"a\nb", "a\nb", {{0, 1}, {0, 2}}},
        {"a\n", "a", {{0, 1}}},
        {"a\r\nb\r\n", "a\nb", {{0, 1}, {0, 2}}},
        {"#if 0\nx\n#endif\n\ny", "\ny", {{0, 4}, {0, 5}}},
    };
    for (const auto& c : cases) {
        auto result = preprocess_text(c.text, "dir/s.wgsl", {});
        ASSERT_TRUE(result.has_value()) << c.text;
        EXPECT_EQ(result->text, c.output) << c.text;
        EXPECT_EQ(result->line_origins, c.origins) << c.text;
        EXPECT_EQ(result->files, Paths{"dir/s.wgsl"});
    }
}

// A configured define expands everywhere on the line, even inside a // comment, and counts for
// #ifdef. After #undef the name stays as written and the result's defines are empty.
TEST(PreprocessText, ConfiguredDefinesAreMacrosAndDefinedNames) {
    PreprocessOptions options;
    options.defines = {{"X", "1"}};
    auto result = preprocess_text("#ifdef X\nlet a = X; // X\n#endif", "s.wgsl", options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "let a = 1; // 1");
    EXPECT_EQ(result->defines, options.defines);

    result = preprocess_text("#undef X\nX", "s.wgsl", options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "X");
    EXPECT_TRUE(result->defines.empty());
}

TEST(PreprocessText, ExpandedLinesAndMultiLineDefines) {
    PreprocessOptions options;
    options.defines = {{"BODY", "fn a() {}\nfn b() {}"}, {"K", "1"}};
    auto result = preprocess_text("x\nlet k = K;\nBODY\n#define L 2\nL\nz", "s.wgsl", options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "x\nlet k = 1;\nfn a() {}\nfn b() {}\n2\nz");
    // Every line of the define's value is an output line of its own, each
    // with the origin of the line that named the define.
    EXPECT_EQ(result->line_origins, (Origins{{0, 1}, {0, 2}, {0, 3}, {0, 3}, {0, 5}, {0, 6}}));
    // expanded_lines holds 0-based output indices of lines that a macro changed: 1 for "let k =
    // 1;", 2 and 3 for the two BODY lines, and 4 for "2" from L, which the text itself defined.
    EXPECT_EQ(result->expanded_lines, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(result->root_includes.empty());
}

// The file name is passed as raw UTF-8 bytes and must come back equal to the same name built from
// a u8 literal.
TEST(PreprocessText, NonAsciiFileName) {
    auto result = preprocess_text("x", "d\xC3\xA9j\xC3\xA0.wgsl", {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->files.at(0), fs::path(u8"d\u00E9j\u00E0.wgsl"));
}

// A spelling that compares equal to a listed path returns its index. Any other path is appended
// with the next index and kept as first spelled, as paths() shows.
TEST(FileRegistry, SamePathGetsOneIndex) {
    PathList files;
    EXPECT_EQ(file_index(files, "x/a.wgsl", false), 0u);
    EXPECT_EQ(file_index(files, "/r/b.wgsl", true), 1u);
    EXPECT_EQ(file_index(files, "x//./a.wgsl", false), 0u);
    EXPECT_EQ(file_index(files, "x/../x/a.wgsl", false), 2u);  // ".." is a component of its own
    EXPECT_EQ(file_index(files, "/r/b.wgsl", true), 1u);
    EXPECT_EQ(file_index(files, "/r/c.wgsl", true), 3u);
    EXPECT_EQ(files.paths(), (Paths{"x/a.wgsl", "/r/b.wgsl", "x/../x/a.wgsl", "/r/c.wgsl"}));
}

// find matches by component comparison in both mixes of the flag given to push_back and find.
// pop_back drops the last entry, so it is missed until it is pushed again and gets the same index.
TEST(PathList, CanonicalPathsAlsoMatchOtherSpellings) {
    PathList list;
    list.push_back("/r/./a.wgsl", false);
    list.push_back("/r/b.wgsl", true);
    EXPECT_EQ(list.find("/r/a.wgsl", true), 0u);
    EXPECT_EQ(list.find("/r//b.wgsl", false), 1u);
    EXPECT_EQ(list.find("/r/c.wgsl", true), std::nullopt);
    list.pop_back();
    EXPECT_EQ(list.find("/r/b.wgsl", true), std::nullopt);
    list.push_back("/r/b.wgsl", true);
    EXPECT_EQ(list.find("/r/b.wgsl", true), 1u);
}

// Each test gets its own SourceTree. canonical() gives the form the run stores for a file below
// the root, and name() gives the plain joined spelling, for use as a root name.
class PreprocessFiles : public ::testing::Test {
protected:
    // The canonical form the run uses (on Windows the verbatim \\?\ form).
    fs::path canonical(std::string_view relative) const {
        auto path = canonical_path(tree.root() / relative);
        EXPECT_TRUE(path.has_value()) << relative;
        // On failure the empty path is returned, so the test's comparison fails visibly instead of
        // the test throwing.
        return path.value_or(fs::path());
    }
    std::string name(std::string_view relative) const { return (tree.root() / relative).string(); }

    SourceTree tree;
};

TEST_F(PreprocessFiles, IncludedLinesCarryTheirOwnOrigins) {
    const fs::path main = tree.write("main.wgsl", "a\n#include \"b.wgsl\" // twice\nc\n#include \"b.wgsl\"\n");
    tree.write("b.wgsl", "b1\nb2\n");
    auto result = preprocess_file(main, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "a\nb1\nb2\nc\nb1\nb2");
    EXPECT_EQ(result->files, (Paths{canonical("main.wgsl"), canonical("b.wgsl")}));
    EXPECT_EQ(result->line_origins, (Origins{{0, 1}, {1, 1}, {1, 2}, {0, 3}, {1, 1}, {1, 2}}));
}

TEST_F(PreprocessFiles, RootIncludesCoverTheLinesTheyProduced) {
    const fs::path main = tree.write(
        "main.wgsl", "a\n#include \"b.wgsl\"\nc\n#include \"empty.wgsl\"\n#include \"once.wgsl\"\n#include \"once.wgsl\"\nd");
    tree.write("b.wgsl", "b1\n#include \"c.wgsl\"\nb2");
    tree.write("c.wgsl", "c1");
    tree.write("empty.wgsl", "#define E 1");
    tree.write("once.wgsl", "#pragma once\no");
    auto result = preprocess_file(main, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "a\nb1\nc1\nb2\nc\no\nd");
    // The nested include stays inside the range of the root's #include; the
    // second include of a "#pragma once" file produced nothing.
    EXPECT_EQ(result->root_includes,
              (std::vector<RootInclude>{{.line = 2, .first = 1, .end = 4},
                                        {.line = 4, .first = 5, .end = 5},
                                        {.line = 5, .first = 5, .end = 6}}));
}

TEST_F(PreprocessFiles, PragmaOnce) {
    const fs::path main = tree.write("main.wgsl", "#include \"b.wgsl\"\n#include \"b.wgsl\"\n#include \"self.wgsl\"");
    tree.write("b.wgsl", "#pragma once\nb");
    tree.write("self.wgsl", "#pragma once\n#include \"self.wgsl\"\ns");
    auto result = preprocess_file(main, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "b\ns");
    EXPECT_EQ(result->files.size(), 3u);

    // Inside an inactive block "#pragma once" does nothing.
    tree.write("c.wgsl", "#if 0\n#pragma once\n#endif\nc");
    const fs::path twice = tree.write("twice.wgsl", "#include \"c.wgsl\"\n#include \"c.wgsl\"");
    result = preprocess_file(twice, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "c\nc");
}

TEST_F(PreprocessFiles, RegistryOrderIsDepthFirst) {
    const fs::path a = tree.write("a.wgsl", "#include \"b.wgsl\"\n#include \"sub/d.wgsl\"\n#include \"b.wgsl\"");
    tree.write("b.wgsl", "#include \"c.wgsl\"");
    tree.write("c.wgsl", "");
    tree.write("sub/d.wgsl", "#include \"../c.wgsl\"\nd");
    auto result = preprocess_file(a, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->files,
              (Paths{canonical("a.wgsl"), canonical("b.wgsl"), canonical("c.wgsl"), canonical("sub/d.wgsl")}));
    EXPECT_EQ(result->line_origins, (Origins{{3, 2}}));
}

// One define table serves the whole run. A define from the includer expands inside the included
// file, and one made in the included file still holds after it returns.
TEST_F(PreprocessFiles, MacrosCrossFileBoundaries) {
    const fs::path main = tree.write("main.wgsl", "#define ROOT 1\n#include \"defs.wgsl\"\nROOT INNER\n#ifdef INNER\nyes\n#endif");
    tree.write("defs.wgsl", "#define INNER 2\nROOT");
    auto result = preprocess_file(main, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "1\n1 2\nyes");
    EXPECT_EQ(result->defines, (DefineMap{{"INNER", "2"}, {"ROOT", "1"}}));
}

// 5000 files each include the next one before their own line, so the output runs from the deepest
// file outward: "end" from f5000 first, then line4999 down to line0.
TEST_F(PreprocessFiles, LongIncludeChain) {
    // Only a cycle limits the depth of includes.
    constexpr int depth = 5000;
    for (int i = 0; i < depth; ++i) {
        tree.write(fmt::format("f{}.wgsl", i), fmt::format("#include \"f{}.wgsl\"\nline{}", i + 1, i));
    }
    tree.write(fmt::format("f{}.wgsl", depth), "#pragma once\nend");
    auto result = preprocess_file(tree.root() / "f0.wgsl", {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->files.size(), static_cast<std::size_t>(depth + 1));
    ASSERT_EQ(result->line_origins.size(), static_cast<std::size_t>(depth + 1));
    EXPECT_EQ(result->line_origins.front(), (LineOrigin{depth, 2}));
    EXPECT_EQ(result->line_origins.back(), (LineOrigin{0, 2}));
    EXPECT_TRUE(result->text.starts_with("end\nline4999\n"));
}

// An angle-bracket include looks up its first component in options.packages and resolves the rest
// below that package's folder.
TEST_F(PreprocessFiles, PackageInclude) {
    tree.write("libs/core/x.wgsl", "core");
    const fs::path main = tree.write("main.wgsl", "#include <core/x.wgsl>");
    PreprocessOptions options;
    options.packages = {{"core", tree.root() / "libs" / "core"}};
    auto result = preprocess_file(main, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "core");
    EXPECT_EQ(result->files.at(1), canonical("libs/core/x.wgsl"));
}

TEST_F(PreprocessFiles, ErrorsInIncludedFilesNameThatFile) {
    tree.write("bad.wgsl", "x\n#endif\n");
    tree.write("open.wgsl", "#if 1\nx\n");
    tree.write("sub/mid.wgsl", "\n\n#include \"../bad.wgsl\"\n");
    tree.write("main.wgsl", "");  // so that its canonical path is known
    struct Case {
        std::string_view root;
        std::string_view file;
        std::string_view message;
        std::uint32_t line;
        std::vector<IncludeSite> chain;  // filled in below with canonical paths
    };
    // A chain entry holds the includer's canonical path and the 1-based line of its #include.
    const auto main_at = [&](std::uint32_t line) { return IncludeSite{canonical("main.wgsl"), line}; };
    const Case cases[] = {
        // The including file's open block does not reach into the include.
        {"#if 1\n#include \"bad.wgsl\"\n#endif", "bad.wgsl", "#endif without matching #if", 2, {main_at(2)}},
        // Nor can an include leave a block open for its includer.
        {"#include \"open.wgsl\"\n#endif", "open.wgsl", "unterminated conditional block (1 unclosed #if/#ifdef/#ifndef)",
         2, {main_at(1)}},
        // Two includes deep: every #include line on the way, the root's first.
        {"\n#include \"sub/mid.wgsl\"", "bad.wgsl", "#endif without matching #if", 2,
         {main_at(2), IncludeSite{canonical("sub/mid.wgsl"), 3}}},
        // An error of the root itself has no chain.
        {"x\n#endif", "main.wgsl", "#endif without matching #if", 2, {}},
    };
    // Each case rewrites main.wgsl, so its canonical path stays the same across the cases.
    for (const auto& c : cases) {
        const fs::path main = tree.write("main.wgsl", c.root);
        auto result = preprocess_file(main, {});
        ASSERT_FALSE(result.has_value()) << c.root;
        EXPECT_EQ(result.error(),
                  PreprocessError(DirectiveError{canonical(c.file), std::string(c.message), c.line, c.chain}))
            << c.root;
    }

    // A missing include is a DirectiveError at the includer's #include line, not an IoError. Only
    // the message prefix is fixed, since the resolved path after it lies inside the temporary
    // tree.
    const fs::path main = tree.write("main.wgsl", "a\n#include \"missing.wgsl\"");
    auto result = preprocess_file(main, {});
    ASSERT_FALSE(result.has_value());
    const auto* error = std::get_if<DirectiveError>(&result.error());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->file, canonical("main.wgsl"));
    EXPECT_EQ(error->line, 2u);
    EXPECT_TRUE(error->message.starts_with("included file not found: missing.wgsl (resolved to ")) << error->message;
}

TEST_F(PreprocessFiles, IoErrors) {
    const std::string missing = name("no/such/../file.wgsl");
    auto result = preprocess_file(missing, {});
    ASSERT_FALSE(result.has_value());
    const auto* io = std::get_if<IoError>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path.string(), missing);  // spelled exactly as given
    EXPECT_TRUE(io->error);

    // An existing folder is reported under its canonical path, without the trailing ".", even
    // though reading it as a source fails.
    fs::create_directories(tree.root() / "folder");
    result = preprocess_file(tree.root() / "folder" / ".", {});
    ASSERT_FALSE(result.has_value());
    io = std::get_if<IoError>(&result.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, canonical("folder"));

    // A byte that is not valid UTF-8 fails with illegal_byte_sequence and names the file holding
    // it, both when that file is the root and when it is included.
    tree.write("latin1.wgsl", "caf\xE9\n");
    const fs::path includer = tree.write("includer.wgsl", "#include \"latin1.wgsl\"");
    for (const fs::path& root : {tree.root() / "latin1.wgsl", includer}) {
        result = preprocess_file(root, {});
        ASSERT_FALSE(result.has_value());
        io = std::get_if<IoError>(&result.error());
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(io->path, canonical("latin1.wgsl"));
        EXPECT_EQ(io->error.code, std::make_error_code(std::errc::illegal_byte_sequence));
    }
}

// Files "f0.wgsl" to "f30.wgsl", each including the next one twice: 2^30
// inclusions without a bound.
void write_fan_out(const SourceTree& tree) {
    for (int i = 0; i < 30; ++i) {
        tree.write(fmt::format("f{}.wgsl", i), fmt::format("#include \"f{0}.wgsl\"\n#include \"f{0}.wgsl\"\n", i + 1));
    }
    // f30 is the leaf that ends the recursion with a single line.
    tree.write("f30.wgsl", "x\n");
}

TEST_F(PreprocessFiles, RunBoundsStopAtTheLineThatCrossesThem) {
    tree.write("big.wgsl", "0123456789\n");
    tree.write("nested.wgsl", "n\n#include \"big.wgsl\"\n");
    tree.write("once.wgsl", "#pragma once\n");
    write_fan_out(tree);
    struct Case {
        const char* name;
        std::string root;
        PreprocessLimits limits;
        std::string file;  // relative to the tree; empty: the root text
        std::uint32_t line;
        std::string message;
    };
    const Case cases[] = {
        {"output_in_root_text", "aaaa\nbbbb\ncccc", {.max_output_bytes = 10}, "", 3,
         "preprocessed text larger than 10 bytes"},
        {"output_through_include", "x\n#include \"big.wgsl\"\ny", {.max_output_bytes = 10}, "", 2,
         "preprocessed text larger than 10 bytes"},
        {"output_through_nested_include", "#include \"nested.wgsl\"", {.max_output_bytes = 10}, "nested.wgsl", 2,
         "preprocessed text larger than 10 bytes"},
        {"include_fan_out", "#include \"f0.wgsl\"", {.max_includes = 5}, "f4.wgsl", 1,
         "too many includes (more than 5)"},
        {"include_fan_out_default_limit", "#include \"f0.wgsl\"", {}, "f27.wgsl", 1,
         "too many includes (more than 65536)"},
        {"macro_growth", "#define A A A\nok\nA", {.max_line_growth = 64}, "", 3,
         "macro expansion grows this line by more than 64 bytes"},
        {"macro_growth_default_limit", "#define A A A\nA", {}, "", 2,
         "macro expansion grows this line by more than 16 MiB"},
    };
    // root.wgsl is never written, so errors in the root text are named by this exact string, while
    // files read from disk are named canonically.
    const std::string root_name = name("root.wgsl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreprocessOptions options;
        options.limits = c.limits;
        auto result = preprocess_text(c.root, root_name, options);
        ASSERT_FALSE(result.has_value());
        const auto* error = std::get_if<DirectiveError>(&result.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(error->file, c.file.empty() ? fs::path(root_name) : canonical(c.file));
        EXPECT_EQ(error->line, c.line);
    }

    // Within the bounds: exactly at the output limit, and files skipped by
    // "#pragma once" do not count as inclusions.
    PreprocessOptions options;
    options.limits = {.max_includes = 1, .max_output_bytes = 9};
    auto result = preprocess_text("aaaa\n#include \"once.wgsl\"\n#include \"once.wgsl\"\nbbbb", root_name, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "aaaa\nbbbb");
}

// Reaching a file that is still being processed is a CircularIncludeError naming that file, also
// when it is spelled "./a.wgsl".
TEST_F(PreprocessFiles, CircularIncludes) {
    const fs::path self = tree.write("self.wgsl", "x\n#include \"self.wgsl\"");
    auto result = preprocess_file(self, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PreprocessError(CircularIncludeError{canonical("self.wgsl")}));

    const fs::path a = tree.write("a.wgsl", "#include \"b.wgsl\"");
    tree.write("b.wgsl", "#include \"./a.wgsl\"");
    result = preprocess_file(a, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PreprocessError(CircularIncludeError{canonical("a.wgsl")}));

    // A root text is not on the include stack: the file of the same name is
    // processed once from disk, and only its own include of itself is circular.
    tree.write("once.wgsl", "from disk");
    result = preprocess_text("#include \"once.wgsl\"", name("once.wgsl"), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "from disk");
    // The root text includes self.wgsl from disk, and that copy's include of itself is the
    // circular one.
    result = preprocess_text("#include \"self.wgsl\"", name("self.wgsl"), {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PreprocessError(CircularIncludeError{canonical("self.wgsl")}));

    // The root text's own "#pragma once" holds for the file of its name
    // when the name is spelled as the canonical path.
    result = preprocess_text("#pragma once\n#include \"self.wgsl\"\nroot", canonical("self.wgsl").string(), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "root");
}

// open_texts maps a canonical native path to text used instead of that file's disk content, for
// the root as well as for included files.
TEST_F(PreprocessFiles, OpenTextsStandInForTheirFiles) {
    const fs::path main = tree.write("main.wgsl", "saved main\n#include \"inc.wgsl\"\n#include \"other.wgsl\"");
    tree.write("inc.wgsl", "saved inc");
    tree.write("other.wgsl", "saved other");
    const std::string main_text = "edited main\n#include \"inc.wgsl\"\n#include \"other.wgsl\"";
    PreprocessOptions options;
    options.open_texts = {{canonical("main.wgsl").native(), main_text}, {canonical("inc.wgsl").native(), "edited inc"}};
    auto result = preprocess_file(main, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "edited main\nedited inc\nsaved other");  // a file without an open text: the disk
    EXPECT_EQ(result->files, (Paths{canonical("main.wgsl"), canonical("inc.wgsl"), canonical("other.wgsl")}));

    // The root's open text is still that file: including itself is circular,
    // and after its own "#pragma once" an include of it is skipped.
    const std::string self = "x\n#include \"main.wgsl\"";
    // Assigning open_texts replaces the whole map, so only the root has an edited text here.
    options.open_texts = {{canonical("main.wgsl").native(), self}};
    result = preprocess_file(main, options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PreprocessError(CircularIncludeError{canonical("main.wgsl")}));
    const std::string once = "#pragma once\n#include \"main.wgsl\"\nroot";
    options.open_texts = {{canonical("main.wgsl").native(), once}};
    result = preprocess_file(main, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, "root");
    // Because the include was skipped, only the root is in files.
    EXPECT_EQ(result->files, Paths{canonical("main.wgsl")});
}

}  // namespace
}  // namespace trovik::preprocess
