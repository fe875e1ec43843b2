#include "lsp/navigation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "feature_fixtures.h"
#include "preprocess/paths.h"

namespace trovik::lsp {
namespace {

namespace fs = std::filesystem;
using testing::open_document;

Range one_line(std::uint32_t line, std::uint32_t start, std::uint32_t end) { return {{line, start}, {line, end}}; }

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("trovik-nav-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& root() const { return root_; }
    fs::path write(const std::string& relative, const std::string& content) const {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    fs::path root_;
};

// (uri, range) of a result, for comparisons.
std::optional<std::pair<std::string, Range>> where(const std::optional<Location>& location) {
    if (!location) return std::nullopt;
    return std::pair{location->uri.str(), location->range};
}

struct TextCase {
    const char* name;
    std::string text;
    std::string word;
    std::optional<Range> expected;
};

class FindInTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FindInTextTest, Range) {
    const auto found = find_definition_in_text(GetParam().text, "file:///a.wgsl", GetParam().word);
    ASSERT_EQ(found.has_value(), GetParam().expected.has_value());
    if (found) {
        EXPECT_EQ(found->range, *GetParam().expected);
        EXPECT_EQ(found->uri.str(), "file:///a.wgsl");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindInTextTest,
    ::testing::Values(
        TextCase{"Fn", "\nfn main() {", "main", one_line(1, 3, 7)},
        TextCase{"Struct", "struct Light {", "Light", one_line(0, 7, 12)},
        TextCase{"VarUniform", "var<uniform> light: Light;", "light", one_line(0, 13, 18)},
        TextCase{"VarStorage", "var<storage, read_write> buf: array<u32>;", "buf", one_line(0, 25, 28)},
        TextCase{"BracketAfterAnyKeyword", "const  <x> y = 1;", "y", one_line(0, 11, 12)},
        TextCase{"LetNoBlanks", "let x=1;", "x", one_line(0, 4, 5)},
        TextCase{"Const", "const N = 4;", "N", one_line(0, 6, 7)},
        TextCase{"Override", "override scale: f32 = 1.0;", "scale", one_line(0, 9, 14)},
        TextCase{"Alias", "alias Vec = vec3<f32>;", "Vec", one_line(0, 6, 9)},
        TextCase{"NameEndsLine", "var x", "x", one_line(0, 4, 5)},
        TextCase{"Parameter", "fn f(a: f32, b: f32) -> f32 {", "b", one_line(0, 13, 14)},
        TextCase{"Member", "    color: vec3<f32>,", "color", one_line(0, 4, 9)},
        TextCase{"ColonEndsLine", "name:", "name", one_line(0, 0, 4)},
        TextCase{"InComment", "// fn blend()", "blend", one_line(0, 6, 11)},
        TextCase{"ParameterLineWins", "fn g(x: i32) {\nlet x = 1;", "x", one_line(0, 5, 6)},
        TextCase{"LaterDeclarationOnLine", "let y = 1; let x = 2;", "x", one_line(0, 15, 16)},
        // A keyword hit wins over an earlier colon hit on the same line.
        TextCase{"KeywordBeforeColon", "x: i32, let x = 1;", "x", one_line(0, 12, 13)},
        TextCase{"LongerName", "fn mainly()", "main", std::nullopt},
        TextCase{"KeywordInsideWord", "myfn foo", "foo", std::nullopt},
        TextCase{"KeywordNotEnded", "letx = 1", "x", std::nullopt},
        TextCase{"UnclosedBracket", "var<private x", "x", std::nullopt},
        TextCase{"DoubleColon", "a::b", "a", std::nullopt},
        TextCase{"MemberAccess", "x.y: z", "y", std::nullopt},
        TextCase{"BlankBeforeColon", "fn f( b : f32)", "b", std::nullopt},
        TextCase{"KeywordEndsLine", "fn\nmain()", "main", std::nullopt},
        TextCase{"CaseCounts", "fn Main() {}", "main", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(FindInTextTest, UriThatDoesNotParseGivesNothing) {
    EXPECT_FALSE(find_definition_in_text("fn main() {}", "file:///my dir/a.wgsl", "main"));
    EXPECT_TRUE(find_definition_in_text("fn main() {}", "untitled:Untitled-1", "main"));
}

class GotoDefinitionTest : public ::testing::Test {
protected:
    // The document under test lives in `folder/src`; a package "lib" lives in
    // `folder/packages/lib`.
    void SetUp() override {
        document_path_ = folder_.root() / "src" / "main.wgsl";
        document_uri_ = path_to_uri(document_path_);
        workspace_.packages["lib"] = folder_.root() / "packages" / "lib";
        folder_.write("packages/lib/x.wgsl", "fn from_package() {}\n");
        folder_.write("src/common.wgsl", "fn common_fn() {}\n");
    }

    std::optional<std::pair<std::string, Range>> go(const std::string& text, std::uint32_t line,
                                                    std::uint32_t character) {
        open_document(workspace_, document_uri_, text, std::nullopt, {document_path_});
        return where(goto_definition(workspace_, document_uri_, line, character));
    }

    std::pair<std::string, Range> file_start(const fs::path& path) const { return {path_to_uri(path), Range{}}; }

    TempFolder folder_;
    Workspace workspace_{""};
    fs::path document_path_;
    std::string document_uri_;
};

TEST_F(GotoDefinitionTest, IncludeLines) {
    const fs::path common = folder_.root() / "src" / "common.wgsl";
    const fs::path packaged = folder_.root() / "packages" / "lib" / "x.wgsl";
    EXPECT_EQ(go("#include \"common.wgsl\"", 0, 3), file_start(common));
    EXPECT_EQ(go("  #include \"common.wgsl\" // shared", 0, 0), file_start(common));
    EXPECT_EQ(go("#include<common.wgsl>", 0, 20), file_start(common));
    // Without src/lib/x.wgsl the package's file is found, for both delimiters.
    EXPECT_EQ(go("#include <lib/x.wgsl>", 0, 0), file_start(packaged));
    EXPECT_EQ(go("#include \"lib/x.wgsl\"", 0, 0), file_start(packaged));
    // A file next to the document wins over the package.
    const fs::path local = folder_.write("src/lib/x.wgsl", "");
    EXPECT_EQ(go("#include <lib/x.wgsl>", 0, 0), file_start(local));
    // A folder is a target; the empty path names the document's own folder.
    EXPECT_EQ(go("#include \"lib\"", 0, 0), file_start(folder_.root() / "src" / "lib"));
    const auto own_folder = go("#include \"\"", 0, 0);
    ASSERT_TRUE(own_folder);
    EXPECT_TRUE(own_folder->first.ends_with("/src/")) << own_folder->first;
}

TEST_F(GotoDefinitionTest, IncludePathThatDoesNotResolveGivesNothing) {
    // Even though "missing" is declared in the document, no word search runs.
    EXPECT_EQ(go("#include \"missing\"\nfn missing() {}", 0, 11), std::nullopt);
    EXPECT_EQ(go("#include <nopkg/missing>", 0, 0), std::nullopt);
}

TEST_F(GotoDefinitionTest, IncludeTargetUrisAreEscaped) {
    const fs::path blank = folder_.write("src/my file.wgsl", "");
    const fs::path hash = folder_.write("src/a#b.wgsl", "");
    const auto with_blank = go("#include \"my file.wgsl\"", 0, 0);
    ASSERT_TRUE(with_blank);
    EXPECT_TRUE(with_blank->first.ends_with("/src/my%20file.wgsl")) << with_blank->first;
    const auto with_hash = go("#include \"a#b.wgsl\"", 0, 0);
    ASSERT_TRUE(with_hash);
    EXPECT_TRUE(with_hash->first.ends_with("/src/a%23b.wgsl")) << with_hash->first;
    const auto back = uri_to_path(with_hash->first);
    ASSERT_TRUE(back);
    EXPECT_TRUE(preprocess::same_path(*back, hash));
    EXPECT_EQ(with_blank, file_start(blank));
}

TEST_F(GotoDefinitionTest, IncludeWithoutDelimitedPathSearchesTheWord) {
    const std::string decl = "\nfn common() {}";
    EXPECT_EQ(go("#include common" + decl, 0, 10), std::pair(document_uri_, one_line(1, 3, 9)));
    EXPECT_EQ(go("#include \"common" + decl, 0, 11), std::pair(document_uri_, one_line(1, 3, 9)));
    EXPECT_EQ(go("#include" + decl, 0, 8), std::nullopt);  // cursor after the keyword: "include" is not declared
}

TEST_F(GotoDefinitionTest, NonFileUriNeverResolvesIncludes) {
    open_document(workspace_, "untitled:1", "#include \"common.wgsl\"");
    EXPECT_FALSE(goto_definition(workspace_, "untitled:1", 0, 0));
}

TEST_F(GotoDefinitionTest, WordUnderTheCursor) {
    const std::string text = "fn shade() {}\nlet x = shade ;";
    const auto decl = std::pair(document_uri_, one_line(0, 3, 8));
    EXPECT_EQ(go(text, 1, 8), decl);   // first byte of the word
    EXPECT_EQ(go(text, 1, 13), decl);  // the blank right after it
    EXPECT_EQ(go("fn shade() {}\nshade", 1, 5), decl);  // end of the line
    EXPECT_EQ(go(text, 1, 16), std::nullopt);  // beyond the end of the line
    EXPECT_EQ(go(text, 1, 14), std::nullopt);  // between " " and ";"
    EXPECT_EQ(go(text, 2, 0), std::nullopt);   // no such line
    EXPECT_EQ(go("fn shade() {}\n\xC3\xA9shade", 1, 1), std::nullopt);  // inside "é": no identifier byte around
    EXPECT_FALSE(goto_definition(workspace_, "file:///not/open.wgsl", 0, 0));
}

TEST_F(GotoDefinitionTest, SearchAcrossIncludedFiles) {
    const fs::path first = folder_.write("src/first.wgsl", "fn only_in_first() {}\nfn twice() {}\n");
    const fs::path second = folder_.write("src/second.wgsl", "fn twice() {}\nfn only_in_second() {}\n");
    const fs::path blank = folder_.write("src/with blank.wgsl", "fn in_blank() {}\n");
    const fs::path not_included = folder_.write("src/other.wgsl", "fn elsewhere() {}\n");
    (void)not_included;
    const fs::path broken = folder_.write("src/broken.wgsl", "fn broken_utf8() {} \xFF\n");
    const fs::path blank_then = folder_.write("src/after_blank.wgsl", "fn in_blank() {}\n");
    open_document(workspace_, document_uri_, "fn own() {}", std::nullopt,
                  {document_path_, folder_.root() / "src" / "missing.wgsl", broken, blank, blank_then, first, second});

    const auto find = [&](std::string_view word) { return where(find_definition(workspace_, document_uri_, word)); };
    EXPECT_EQ(find("own"), std::pair(document_uri_, one_line(0, 3, 6)));
    EXPECT_EQ(find("only_in_second"), std::pair(path_to_uri(second), one_line(1, 3, 17)));
    EXPECT_EQ(find("twice"), std::pair(path_to_uri(first), one_line(1, 3, 8)));  // file order wins
    EXPECT_EQ(find("elsewhere"), std::nullopt);      // not part of the preprocessor run
    EXPECT_EQ(find("broken_utf8"), std::nullopt);    // not valid UTF-8: skipped
    // A path with a blank is reported under its escaped URI.
    EXPECT_EQ(find("in_blank"), std::pair(path_to_uri(blank), one_line(0, 3, 11)));
    EXPECT_TRUE(path_to_uri(blank).ends_with("/src/with%20blank.wgsl"));

    // An open included file is searched in its editor text, not on disk.
    workspace_.documents[path_to_uri(first)] = "\n\nfn twice() {}";
    EXPECT_EQ(find("twice"), std::pair(path_to_uri(first), one_line(2, 3, 8)));
    EXPECT_EQ(find("only_in_first"), std::nullopt);
}

TEST_F(GotoDefinitionTest, IncludedFileOpenUnderTheClientsOwnSpellingIsSearchedInItsEditorText) {
    // The client escapes a character that the server leaves as it is (as
    // VS Code escapes a drive colon): the same file under another URI.
    std::string client_uri = path_to_uri(folder_.root() / "src" / "common.wgsl");
    client_uri.replace(client_uri.rfind("common"), 6, "c%6Fmmon");
    ASSERT_NE(client_uri, path_to_uri(folder_.root() / "src" / "common.wgsl"));
    update_document(workspace_, client_uri, "struct Light { position: vec3f }\n\nfn common_fn() {}\n");
    update_document(workspace_, document_uri_,
                    "#include \"common.wgsl\"\nfn f(light: Light) -> vec3f { common_fn(); return light.position; }\n");

    // Found in the editor text (line 2; on disk it is on line 0), answered
    // under the URI that the client has open.
    EXPECT_EQ(where(find_definition(workspace_, document_uri_, "common_fn")), std::pair(client_uri, one_line(2, 3, 12)));
    const std::uint32_t member = 56;  // "position" in "light.position"
    EXPECT_EQ(where(goto_definition(workspace_, document_uri_, 1, member)), std::pair(client_uri, one_line(0, 15, 23)));
}

TEST_F(GotoDefinitionTest, OwnEntrySkippedOnlyWhenItIsTheSamePath) {
    folder_.write("src/main.wgsl", "fn on_disk() {}\n");
    folder_.write("src/sub/keep", "");
    // The analysis lists the document under its own path: skipped.
    open_document(workspace_, document_uri_, "", std::nullopt, {document_path_});
    EXPECT_FALSE(find_definition(workspace_, document_uri_, "on_disk"));
    // Under another spelling of the path it is searched again, from disk.
    const fs::path other_spelling = folder_.root() / "src" / "." / "sub" / ".." / "main.wgsl";
    open_document(workspace_, document_uri_, "", std::nullopt, {other_spelling});
    EXPECT_EQ(where(find_definition(workspace_, document_uri_, "on_disk")),
              std::pair(path_to_uri(other_spelling), one_line(0, 3, 10)));
}

TEST_F(GotoDefinitionTest, DocumentWithoutAnalysisSearchesOnlyItsText) {
    workspace_.documents[document_uri_] = "fn here() {}";
    EXPECT_TRUE(find_definition(workspace_, document_uri_, "here"));
    EXPECT_FALSE(find_definition(workspace_, document_uri_, "common_fn"));
}

}  // namespace
}  // namespace trovik::lsp
