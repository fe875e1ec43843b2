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

// Included files with an error on a known line: a parse error, a validation
// error and a directive error.
constexpr const char* kParseBroken = "fn g() {\n  var y: i32;\n  y = ;\n}\n";             // line 3
constexpr const char* kValidationBroken =
    "fn maybe_cull(x: f32) {\n    if (x < 0.0) {\n        discard;\n    }\n}\n"          // line 3
    "@vertex\nfn vs(@location(0) p: vec4<f32>) -> @builtin(position) vec4<f32> {\n"
    "    maybe_cull(p.w);\n    return p;\n}\n";
constexpr const char* kDirectiveBroken = "\n\n\n#else\n";                                 // line 4

TEST(DocumentDiagnostics, ErrorsOfIncludedFilesGoOnTheDocumentsIncludeLine) {
    struct Case {
        const char* name;
        std::string main;              // the document
        std::string wrapper;           // sub/wrap.wgsl, when the case goes two includes deep
        std::uint32_t line;            // 0-based line of the document's #include
        std::string prefix;            // what the message begins with
    };
    const Case cases[] = {
        {"parse", "// doc\n#include \"parse.wgsl\"\nfn f() {}\n", "", 1, "parse.wgsl:3: "},
        {"validation", "// doc\n\n#include \"validation.wgsl\"\n", "", 2, "validation.wgsl:3: "},
        {"directive", "#include \"directive.wgsl\"\n", "", 0, "directive.wgsl:4: #else without matching #if"},
        {"parse, two deep", "// doc\n#include \"sub/wrap.wgsl\"\n", "// wrap\n#include \"../parse.wgsl\"\n", 1,
         "parse.wgsl:3: "},
        {"validation, two deep", "\n\n\n#include \"sub/wrap.wgsl\"\n", "#include \"../validation.wgsl\"\n", 3,
         "validation.wgsl:3: "},
        {"directive, two deep", "#include \"sub/wrap.wgsl\"\n", "\n\n#include \"inner.wgsl\"\n", 0,
         "sub/inner.wgsl:4: #else without matching #if"},
        {"package", "// doc\n\n#include <core/x.wgsl>\n", "", 2, "libs/core/x.wgsl:3: "},
    };
    TempDir dir;
    dir.write("parse.wgsl", kParseBroken);
    dir.write("validation.wgsl", kValidationBroken);
    dir.write("directive.wgsl", kDirectiveBroken);
    dir.write("sub/inner.wgsl", kDirectiveBroken);
    dir.write("libs/core/x.wgsl", kParseBroken);
    Workspace workspace(dir.path());
    workspace.packages = {{"core", dir.path() / "libs" / "core"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.wrapper.empty()) dir.write("sub/wrap.wgsl", c.wrapper);
        const auto main = dir.write("main.wgsl", c.main);
        const auto diagnostics = diagnose(workspace, file_uri(main), c.main);
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(diagnostics[0].range, (Range{{c.line, 0}, {c.line, 1000}}));
        EXPECT_TRUE(diagnostics[0].message.starts_with(c.prefix)) << diagnostics[0].message;
        EXPECT_FALSE(diagnostics[0].message.starts_with(c.prefix + "error: ")) << diagnostics[0].message;
    }
}

TEST(DocumentDiagnostics, ErrorsOfTheDocumentKeepTheirPlaceAfterAnInclude) {
    TempDir dir;
    dir.write("clean.wgsl", "fn g() {}\nfn h() {}\n");
    const std::string main_text = "#include \"clean.wgsl\"\nfn f() {\n  let x = ;\n}\n";
    const auto main = dir.write("main.wgsl", main_text);
    Workspace workspace(dir.path());
    const auto diagnostics = diagnose(workspace, file_uri(main), main_text);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].range, (Range{{2, 10}, {2, 11}}));
    EXPECT_TRUE(diagnostics[0].message.starts_with("error: ")) << diagnostics[0].message;
}

TEST(DocumentDiagnostics, LinesThatDifferFromTheirSource) {
    struct Case {
        const char* name;
        preprocess::DefineMap defines;
        std::string text;
        Range range;
    };
    const Case cases[] = {
        // A lone "\r" is no line break for the preprocessor, so not for the
        // front end either.
        {"lone carriage return", {}, "const a = 1;\rconst b = 2;\nfn f( {\n", {{1, 6}, {1, 7}}},
        // Each line of a multi-line define's value has the origin of the
        // line that named it; the error covers that whole line.
        {"multi-line define", {{"BODY", "fn a() {}\nfn b( {}"}}, "// top\nBODY\nfn ok() {}\n", {{1, 0}, {1, 1000}}},
        // After an expansion the column belongs to the expanded text.
        {"expanded line", {}, "#define LONGER_NAME 1\nfn f() { let a = LONGER_NAME + ; }\n", {{1, 0}, {1, 1000}}},
        {"line without expansion", {}, "#define LONGER_NAME 1\nfn f() { let a = 2 + ; }\n", {{1, 21}, {1, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace workspace("");
        workspace.defines = c.defines;
        const auto diagnostics = diagnose(workspace, "untitled:a", c.text);
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(diagnostics[0].range, c.range) << diagnostics[0].message;
    }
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
    const auto a = dir.write("a.wgsl", "");
    const auto circular = diagnose(workspace, file_uri(a), "\n\n#include \"b.wgsl\"\n");
    ASSERT_EQ(circular.size(), 1u);
    EXPECT_TRUE(circular[0].message.starts_with("circular include: ")) << circular[0].message;
    EXPECT_NE(circular[0].message.find("a.wgsl"), std::string::npos);
    EXPECT_EQ(circular[0].range, (Range{{0, 0}, {0, 1000}}));
}

TEST(DocumentDiagnostics, EditorTextIsCompiledWhetherOrNotTheFileIsSaved) {
    TempDir dir;
    const auto saved = dir.write("saved.wgsl", "fn f() {}\n");
    Workspace workspace(dir.path());
    // The unsaved editor text is what counts, under the file's own path.
    EXPECT_EQ(diagnose(workspace, file_uri(saved), "fn broken( {").size(), 1u);
    EXPECT_EQ(workspace.analyses.at(file_uri(saved)).watched_files,
              std::vector<std::filesystem::path>{std::filesystem::canonical(saved)});
    EXPECT_TRUE(diagnose(workspace, file_uri(saved), "fn fine() {}").empty());
    EXPECT_EQ(workspace.analyses.at(file_uri(saved)).files,
              std::vector<std::filesystem::path>{std::filesystem::canonical(saved)});
    // A file:// document that does not exist is compiled from the editor text.
    const std::string missing = path_to_uri(dir.path() / "missing.wgsl");
    EXPECT_EQ(diagnose(workspace, missing, "fn broken( {").size(), 1u);
    EXPECT_TRUE(diagnose(workspace, missing, "fn fine() {}").empty());
}

TEST(DocumentDiagnostics, OpenIncludedFilesAreReadFromTheEditor) {
    TempDir dir;
    const auto common = dir.write("common.wgsl", "fn helper() -> f32 { return 1.0; }\n");
    const auto main = dir.write("main.wgsl", "");
    const auto other = dir.write("other.wgsl", "");
    Workspace workspace(dir.path());
    const std::string main_text = "#include \"common.wgsl\"\nfn f() -> f32 { return helper(); }\n";
    EXPECT_TRUE(diagnose(workspace, file_uri(main), main_text).empty());
    EXPECT_TRUE(diagnose(workspace, file_uri(other), "#include \"common.wgsl\"\n").empty());
    EXPECT_TRUE(diagnose(workspace, "untitled:x", "fn g() {}").empty());

    // An unsaved rename in the open include breaks the call in main.
    update_document(workspace, file_uri(common), "fn renamed() -> f32 { return 1.0; }\n");
    const auto broken = document_diagnostics(workspace, file_uri(main));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].range.start.line, 1u);
    const auto canonical_common = std::filesystem::canonical(common);
    EXPECT_EQ(documents_watching(workspace, canonical_common, file_uri(common)),
              (std::vector<std::string>{file_uri(main), file_uri(other)}));

    // A failed run still watches the file it failed in, so fixing that file
    // reaches the document again.
    update_document(workspace, file_uri(common), "#endif\n");
    EXPECT_EQ(refresh_document(workspace, file_uri(other)).size(), 1u);
    EXPECT_TRUE(workspace.analyses.at(file_uri(other)).files.empty());
    EXPECT_EQ(documents_watching(workspace, canonical_common, file_uri(common)),
              (std::vector<std::string>{file_uri(main), file_uri(other)}));

    // Closed again, the include is read from disk.
    close_document(workspace, file_uri(common));
    EXPECT_TRUE(refresh_document(workspace, file_uri(main)).empty());
    EXPECT_TRUE(refresh_document(workspace, "untitled:never-opened").empty());
}

}  // namespace
}  // namespace trovik::lsp
