// trovik-lsp as a child process: document notifications, the diagnostics
// they publish, and "trovik.json" packages and configurations.

#include <gtest/gtest.h>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;

class ProcessDocuments : public ::testing::Test {
protected:
    // Starts the server on the folder, which may hold files already.
    void start() {
        server_ = std::make_unique<LspProcess>(dir_.path());
        ASSERT_TRUE(server_->initialize({{"capabilities", json::object()}, {"rootUri", path_to_uri(root())}}));
    }
    std::filesystem::path root() const { return std::filesystem::canonical(dir_.path()); }
    std::string uri_of(const std::string& name) const { return path_to_uri(root() / name); }

    void open(const std::string& uri, const std::string& text) {
        server_->notify("textDocument/didOpen",
                        {{"textDocument", {{"uri", uri}, {"languageId", "wgsl"}, {"version", 1}, {"text", text}}}});
    }
    void change(const std::string& uri, const std::string& text) {
        server_->notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                                   {"contentChanges", json::array({{{"text", text}}})}});
    }
    // The diagnostics of the next publish for `uri`.
    json diagnostics(const std::string& uri) {
        auto message = server_->diagnostics_for(uri);
        EXPECT_TRUE(message) << uri;
        if (!message) return json::array();
        EXPECT_FALSE((*message)["params"].contains("version"));
        return (*message)["params"]["diagnostics"];
    }
    static json range(int line, int start, int end) {
        return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
    }

    TempDir dir_;
    std::unique_ptr<LspProcess> server_;
};

TEST_F(ProcessDocuments, EachKindOfErrorOnItsSourceLine) {
    // Included files: line 7 is a directive error; the WGSL ones break on
    // line 3. Each error goes on the document's #include line and names the
    // file and its line.
    dir_.write("directive.wgsl", "\n\n\n\n\n\n#else\n");
    dir_.write("parse.wgsl", "fn g() {\n  var y: i32;\n  y = ;\n}\n");
    dir_.write("validate.wgsl",
               "fn maybe_cull(x: f32) {\n    if (x < 0.0) {\n        discard;\n    }\n}\n"
               "@vertex\nfn vs(@location(0) p: vec4<f32>) -> @builtin(position) vec4<f32> {\n"
               "    maybe_cull(p.w);\n    return p;\n}\n");
    start();
    const std::string uri = "untitled:doc";
    const std::string header = "// the document\n";

    open(uri, header + "#include \"" + (root() / "directive.wgsl").string() + "\"\n");
    json d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(d[0]["message"].get<std::string>().ends_with("directive.wgsl:7: #else without matching #if"))
        << d[0]["message"];
    EXPECT_EQ(d[0]["range"], range(1, 0, 1000));
    EXPECT_EQ(d[0]["severity"], 1);
    EXPECT_EQ(d[0]["source"], "trovik");

    change(uri, header + "#include \"" + (root() / "missing.wgsl").string() + "\"\n");
    d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"], range(1, 0, 1000));  // the #include line of the document
    EXPECT_NE(d[0]["message"].get<std::string>().find("missing.wgsl"), std::string::npos) << d[0]["message"];

    change(uri, header + "#include \"" + (root() / "parse.wgsl").string() + "\"\n");
    d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"], range(1, 0, 1000));
    EXPECT_NE(d[0]["message"].get<std::string>().find("parse.wgsl:3: "), std::string::npos) << d[0]["message"];
    EXPECT_NE(d[0]["message"].get<std::string>().find("\u250C\u2500 wgsl:4:"), std::string::npos) << d[0]["message"];

    change(uri, header + "#include \"" + (root() / "validate.wgsl").string() + "\"\n");
    d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"], range(1, 0, 1000));
    EXPECT_NE(d[0]["message"].get<std::string>().find("validate.wgsl:3: "), std::string::npos) << d[0]["message"];

    change(uri, header + "fn fine() {}\n");
    EXPECT_EQ(diagnostics(uri), json::array());
}

TEST_F(ProcessDocuments, SaveReadsFromDiskAndCloseIsSilent) {
    const auto file = dir_.write("shader.wgsl", "fn f() {}\n");
    start();
    const std::string uri = path_to_uri(std::filesystem::canonical(file));

    // The saved file is what gets compiled, not the editor text.
    open(uri, "fn broken( {");
    EXPECT_EQ(diagnostics(uri), json::array());

    dir_.write("shader.wgsl", "fn f() {\n  let = 1;\n}\n");
    server_->notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}, {"text", "fn f() {}"}});
    json d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"]["start"]["line"], 1);

    server_->notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    server_->request(1, "textDocument/formatting",
                     {{"textDocument", {{"uri", uri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    const auto next = server_->receive();  // no publish after didClose
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"], 1);
    EXPECT_TRUE((*next)["result"].is_array());
}

TEST_F(ProcessDocuments, PackagesAndTheActiveConfigurationFromTrovikJson) {
    dir_.write("libs/core/lighting.wgsl", "fn light() -> f32 { return LIGHT_SCALE; }\n");
    dir_.write("trovik.json", R"({
        "packages": [{"name": "core", "path": "libs/core"}],
        "configurations": {"default": {"defines": {"LIGHT_SCALE": "2.0", "USE_FOG": "1"}}}
    })");
    start();
    const std::string uri = uri_of("main.wgsl");  // not on disk: the editor text is used
    open(uri, "#include <core/lighting.wgsl>\n#ifdef USE_FOG\nfn fog() -> f32 { return light(); }\n#endif\n");
    EXPECT_EQ(diagnostics(uri), json::array());

    change(uri, "#include <core/lighting.wgsl>\n#ifndef USE_FOG\nfn fog( {\n#endif\n#include <nope/x.wgsl>\n");
    const json d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"], range(4, 0, 1000));  // the unknown package
}

}  // namespace
}  // namespace trovik::lsp::testing
