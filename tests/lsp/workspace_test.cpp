/*
 * Tests the Workspace: loading trovik.json from the workspace root into packages, active defines
 * and an ordered list of configurations; switching configuration; and updating and closing
 * documents. update_document stores the text, preprocesses it with the active defines and keeps a
 * DocumentAnalysis with the files read, the parsed module and info. The config must be loaded
 * before documents are updated for its defines to apply, and apply_configuration drops analyses
 * but keeps document text. CapturedLog routes the logger into a string stream so tests can check
 * whether "Loaded config" was logged.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <sstream>

#include "lsp/compile.h"
#include "lsp/logger/logger.h"
#include "lsp/workspace.h"
#include "wgsl/module_detail.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

using testing::TempDir;

// Collects the log lines written while it lives.
class CapturedLog {
public:
    // The sink writes into out_; uninstall_logger runs in the destructor body, before out_ is
    // destroyed, so the sink never outlives the stream it writes to.
    CapturedLog() { install_logger(LogFilter::parse("info"), std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)); }
    ~CapturedLog() { uninstall_logger(); }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

TEST(WorkspaceConfig, NoFileLeavesEverythingEmptyAndLogsNothing) {
    TempDir dir;
    CapturedLog log;
    Workspace workspace(dir.path());
    // A missing file is no error: every field stays empty and nothing about loading is logged.
    load_workspace_config(workspace);
    EXPECT_TRUE(workspace.packages.empty());
    EXPECT_TRUE(workspace.defines.empty());
    EXPECT_TRUE(workspace.configurations.empty());
    EXPECT_EQ(log.text().find("Loaded config"), std::string::npos);
}

TEST(WorkspaceConfig, MalformedFileIsIgnored) {
    TempDir dir;
    // The parse fails, and loading leaves the packages empty instead of stopping.
    dir.write("trovik.json", R"({"packages": [{"name": "core"}]})");  // "path" missing
    CapturedLog log;
    Workspace workspace(dir.path());
    load_workspace_config(workspace);
    EXPECT_TRUE(workspace.packages.empty());
    EXPECT_EQ(log.text().find("Loaded config"), std::string::npos);
}

TEST(WorkspaceConfig, PackagesWithoutConfigurations) {
    TempDir dir;
    dir.write("trovik.json", R"({"packages": [{"name": "core", "path": "libs/core"}]})");
    CapturedLog log;
    Workspace workspace(dir.path());
    load_workspace_config(workspace);
    ASSERT_EQ(workspace.packages.size(), 1u);
    // A package path in the file is joined to the workspace root.
    EXPECT_EQ(workspace.packages.at("core"), dir.path() / "libs/core");
    EXPECT_TRUE(workspace.defines.empty());
    const std::string text = log.text();
    // The line carries the logger name in brackets and the full config path; the whole log is
    // printed if it is missing.
    EXPECT_NE(text.find("[trovik_lsp::workspace] Loaded config from " + (dir.path() / "trovik.json").string()),
              std::string::npos)
        << text;
}

TEST(WorkspaceConfig, TheFirstConfigurationOfTheFileBecomesActiveWithoutMerging) {
    TempDir dir;
    dir.write("trovik.json", R"({"configurations": {
        "release": {"defines": {"LEVEL": "0"}},
        "debug": {"defines": {"DEBUG": "1", "LEVEL": "3"}},
        "asan": {"defines": {"ASAN": "1"}}}})");
    Workspace workspace(dir.path());
    load_workspace_config(workspace);
    // Configurations keep file order: index 1 is "debug", the second key in the file.
    ASSERT_EQ(workspace.configurations.size(), 3u);
    EXPECT_EQ(workspace.configurations[1].first, "debug");
    // Only the first configuration's defines are active, so DEBUG and LEVEL 3 from "debug" are
    // absent.
    EXPECT_EQ(workspace.defines, (preprocess::DefineMap{{"LEVEL", "0"}}));
}

TEST(WorkspaceConfig, ActiveDefinesReachEveryPreprocessorRun) {
    TempDir dir;
    dir.write("trovik.json", R"({"configurations": {"only": {"defines": {"MODE": "2"}}}})");
    Workspace workspace(dir.path());
    load_workspace_config(workspace);
    // A parsed module with no diagnostics shows that MODE was 2 during preprocessing, since the
    // #else branch does not parse.
    update_document(workspace, "untitled:a", "#if MODE == 2\nfn f() {}\n#else\nfn broken( {\n#endif\n");
    EXPECT_TRUE(workspace.analyses.at("untitled:a").module.has_value());
    EXPECT_TRUE(document_diagnostics(workspace, "untitled:a").empty());
}

TEST(WorkspaceConfig, ApplyingAConfigurationDropsAnalyses) {
    Workspace workspace("");
    // Configurations are set directly, so no file is needed.
    workspace.configurations = {{"c", {.defines = {{"A", "1"}}}}};
    update_document(workspace, "untitled:a", "fn f() {}");
    // An unknown name changes nothing: the analysis stays.
    apply_configuration(workspace, "missing");
    EXPECT_EQ(workspace.analyses.size(), 1u);
    // A known name replaces the defines and drops every analysis built with the old ones, but the
    // document text stays for reanalysis.
    apply_configuration(workspace, "c");
    EXPECT_EQ(workspace.defines, (preprocess::DefineMap{{"A", "1"}}));
    EXPECT_TRUE(workspace.analyses.empty());
    EXPECT_EQ(workspace.documents.size(), 1u);
}

TEST(WorkspaceDocuments, UpdateReplacesTextAndAnalysis) {
    Workspace workspace("");
    // The parse fails, so there is no module, yet files still lists the single source, named
    // "untitled.wgsl" for this non-file URI.
    update_document(workspace, "untitled:a", "fn f( {");
    EXPECT_FALSE(workspace.analyses.at("untitled:a").module);
    ASSERT_EQ(workspace.analyses.at("untitled:a").files.size(), 1u);
    EXPECT_EQ(workspace.analyses.at("untitled:a").files[0], "untitled.wgsl");

    // A second update under the same URI replaces both text and analysis instead of adding an
    // entry.
    update_document(workspace, "untitled:a", "fn f() {}");
    EXPECT_EQ(workspace.documents.at("untitled:a"), "fn f() {}");
    EXPECT_TRUE(workspace.analyses.at("untitled:a").module);
    EXPECT_EQ(workspace.documents.size(), 1u);
}

TEST(WorkspaceDocuments, PreprocessorFailureLeavesAnEmptyAnalysis) {
    Workspace workspace("");
    // A stray #endif makes preprocessing fail, which leaves an analysis with empty files, module
    // and info.
    update_document(workspace, "untitled:a", "#endif\nfn f() {}");
    const DocumentAnalysis& analysis = workspace.analyses.at("untitled:a");
    EXPECT_TRUE(analysis.files.empty());
    EXPECT_FALSE(analysis.module);
    EXPECT_FALSE(analysis.info);
}

TEST(WorkspaceDocuments, CloseForgetsTheDocumentAndIgnoresUnknownUris) {
    Workspace workspace("");
    update_document(workspace, "untitled:a", "fn f() {}");
    // Closing a URI that was never opened is a no-op.
    close_document(workspace, "untitled:never-opened");
    EXPECT_EQ(workspace.documents.size(), 1u);
    EXPECT_EQ(workspace.analyses.size(), 1u);
    close_document(workspace, "untitled:a");
    EXPECT_TRUE(workspace.documents.empty());
    EXPECT_TRUE(workspace.analyses.empty());
}

// A document that preprocessing leaves as it is is held once: the module
// parses the document's own string, and its text is exactly the
// preprocessed text (no final line break), so that what is reported at the
// end of the text stays where it was.
TEST(WorkspaceDocuments, ModuleSharesTheDocumentTextWhenPreprocessingKeepsIt) {
    // shared tells whether the tree's source is the same shared string as the stored document;
    // module_text is the text the parser saw.
    struct Case {
        const char* name;
        std::string text;
        bool shared;
        std::string_view module_text;
    };
    // One trailing line break is removed without copying: "fn f() {}\n" parses as "fn f() {}" from
    // the shared string, and with two breaks only one is removed. A directive line or CRLF changes
    // the text, so a copy is parsed.
    const Case cases[] = {
        {"ends with a line break", "fn f() {}\n", true, "fn f() {}"},
        {"no final line break", "fn f() {}", true, "fn f() {}"},
        {"two final line breaks", "fn f() {}\n\n", true, "fn f() {}\n"},
        {"a directive", "#define N 1\nfn f() {}\n", false, "fn f() {}"},
        {"CRLF line breaks", "fn f() {\r\n}\r\n", false, "fn f() {\n}"},
    };
    for (const Case& c : cases) {
        Workspace workspace("");
        update_document(workspace, "untitled:a", c.text);
        const DocumentAnalysis& analysis = workspace.analyses.at("untitled:a");
        ASSERT_TRUE(analysis.module && analysis.module->detail) << c.name;
        const wgsl::SyntaxTree& tree = analysis.module->detail->tree;
        // Identity is compared through shared(), not text, so an equal copy does not count as
        // shared.
        EXPECT_EQ(tree.source == workspace.documents.at("untitled:a").shared(), c.shared) << c.name;
        EXPECT_EQ(tree.source_text(), c.module_text) << c.name;
    }
}

TEST(WorkspaceDocuments, AnErrorAtTheEndOfASharedTextStaysOnItsLine) {
    Workspace workspace("");
    const std::vector<Diagnostic> shared = update_document(workspace, "untitled:a", "fn f() {\n");
    const std::vector<Diagnostic> copied = update_document(workspace, "untitled:a", "fn f() {\r\n");
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(shared[0].range.start.line, 0u);
    EXPECT_EQ(shared[0].message, copied[0].message);
}

}  // namespace
}  // namespace trovik::lsp
