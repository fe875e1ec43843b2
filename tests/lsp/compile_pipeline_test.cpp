#include <gtest/gtest.h>

#include "lsp/compile.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

using testing::TempDir;

std::string file_uri(const std::filesystem::path& path) {
    return path_to_uri(std::filesystem::canonical(path));
}

// Opens `uri` with `text` and gives its diagnostics.
std::vector<Diagnostic> diagnose(Workspace& workspace, const std::string& uri, std::string text) {
    update_document(workspace, uri, std::move(text));
    return document_diagnostics(workspace, uri);
}

TEST(DocumentDiagnostics, NothingForClosedOrCleanDocuments) {
    Workspace workspace("");
    EXPECT_TRUE(document_diagnostics(workspace, "untitled:a").empty());
    EXPECT_TRUE(diagnose(workspace, "untitled:a", "fn f() -> i32 { return 1; }\n").empty());
}

TEST(DocumentDiagnostics, ParseErrorInAnUntitledDocument) {
    Workspace workspace("");
    const auto diagnostics = diagnose(workspace, "untitled:a", "fn f() {\n  let x = ;\n}\n");
    ASSERT_EQ(diagnostics.size(), 1u);
    // Mapped to the document itself: one character at the error's column.
    EXPECT_EQ(diagnostics[0].range.start.line, 1u);
    EXPECT_EQ(diagnostics[0].range.end.line, 1u);
    EXPECT_EQ(diagnostics[0].range.end.character, diagnostics[0].range.start.character + 1);
    EXPECT_NE(diagnostics[0].message.find("\u250C\u2500 wgsl:2:"), std::string::npos) << diagnostics[0].message;
    EXPECT_FALSE(diagnostics[0].message.ends_with("\n"));  // the report, trimmed
    EXPECT_FALSE(workspace.analyses.at("untitled:a").module);
}

TEST(DocumentDiagnostics, ErrorsOfIncludedFilesLandAtTheirOwnLineNumbers) {
    TempDir dir;
    dir.write("inc.wgsl", "// 1\n// 2\n// 3\n// 4\n// 5\n// 6\n#endif\n");
    const auto main = dir.write("main.wgsl", "#include \"inc.wgsl\"\nfn f() {}\n");
    Workspace workspace(dir.path());
    const auto diagnostics = diagnose(workspace, file_uri(main), "");
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].message, "#endif without matching #if");
    EXPECT_EQ(diagnostics[0].range, (Range{{6, 0}, {6, 1000}}));

    // A parse error on line 3 of the included file, after one line of main.
    dir.write("inc.wgsl", "fn g() {\n  var y: i32;\n  y = ;\n}\n");
    const auto parse = document_diagnostics(workspace, file_uri(main));
    ASSERT_EQ(parse.size(), 1u);
    EXPECT_EQ(parse[0].range.start.line, 2u);
    EXPECT_EQ(parse[0].range.start.character, 6u);
    EXPECT_EQ(parse[0].range.end.character, 7u);
}

TEST(DocumentDiagnostics, IoErrorsAndCircularIncludesSitOnTheFirstLine) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.wgsl");
    Workspace workspace(dir.path());
    const auto io = diagnose(workspace, file_uri(dir.path() / "folder.wgsl"), "fn f() {}");
    ASSERT_EQ(io.size(), 1u);
    EXPECT_TRUE(io[0].message.starts_with("I/O error reading ")) << io[0].message;
    EXPECT_EQ(io[0].range, (Range{{0, 0}, {0, 1000}}));

    dir.write("b.wgsl", "\n#include \"a.wgsl\"\n");
    const auto a = dir.write("a.wgsl", "\n\n#include \"b.wgsl\"\n");
    const auto circular = diagnose(workspace, file_uri(a), "");
    ASSERT_EQ(circular.size(), 1u);
    EXPECT_TRUE(circular[0].message.starts_with("circular include: ")) << circular[0].message;
    EXPECT_NE(circular[0].message.find("a.wgsl"), std::string::npos);
    EXPECT_EQ(circular[0].range, (Range{{0, 0}, {0, 1000}}));
}

TEST(DocumentDiagnostics, SavedFilesAreReadFromDiskAndOthersFromTheEditor) {
    TempDir dir;
    const auto saved = dir.write("saved.wgsl", "fn f() {}\n");
    Workspace workspace(dir.path());
    // The broken editor text is not used: the file on disk is fine.
    EXPECT_TRUE(diagnose(workspace, file_uri(saved), "fn broken( {").empty());
    // A file:// document that does not exist is compiled from the editor text.
    const std::string missing = path_to_uri(dir.path() / "missing.wgsl");
    EXPECT_EQ(diagnose(workspace, missing, "fn broken( {").size(), 1u);
    EXPECT_TRUE(diagnose(workspace, missing, "fn fine() {}").empty());
}

}  // namespace
}  // namespace trovik::lsp
