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
    // The next publish, whatever its URI: {uri, diagnostics}.
    std::pair<std::string, json> next_publish() {
        auto message = server_->receive_until(
            [](const json& m) { return m.value("method", "") == "textDocument/publishDiagnostics"; });
        EXPECT_TRUE(message);
        if (!message) return {"none", json()};
        return {(*message)["params"]["uri"].get<std::string>(), (*message)["params"]["diagnostics"]};
    }
    // The edits of a formatting request.
    json format(const std::string& uri) {
        server_->request(++id_, "textDocument/formatting",
                         {{"textDocument", {{"uri", uri}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
        const auto response = server_->response(id_);
        EXPECT_TRUE(response);
        return response ? (*response)["result"] : json();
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
    int id_ = 0;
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

TEST_F(ProcessDocuments, UnsavedEditsOfASavedFileAreDiagnosedAndFormatted) {
    const auto file = dir_.write("shader.wgsl", "fn f() {}\n");
    start();
    const std::string uri = path_to_uri(std::filesystem::canonical(file));
    open(uri, "fn f() {}\n");
    EXPECT_EQ(diagnostics(uri), json::array());

    // Not saved: the error comes with the edit and goes with the fix.
    change(uri, "fn f() {\n  let = 1;\n}\n");
    json d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"]["start"]["line"], 1);
    change(uri, "fn f() {\n  let x = 1;\n}\nfn added(){}\n");
    EXPECT_EQ(diagnostics(uri), json::array());

    // Formatting prints the unsaved text and keeps the new function.
    const json edits = format(uri);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["newText"], "fn f() {\n    let x = 1;\n}\n\nfn added() {\n}\n");
    EXPECT_EQ(edits[0]["range"]["end"], (json{{"line", 4}, {"character", 12}}));

    // didSave still takes the file as saved on disk.
    dir_.write("shader.wgsl", "fn f() {\n\n  let = 1;\n}\n");
    server_->notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}, {"text", "fn f() {}"}});
    d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"]["start"]["line"], 2);

    // didClose clears the document's diagnostics in the client.
    server_->notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(next_publish(), std::pair(uri, json::array()));
    EXPECT_EQ(format(uri), json::array());
}

TEST_F(ProcessDocuments, IncludedFilesFollowTheEditorAndTheirDependentsAreRediagnosed) {
    const std::string common_text = "fn helper() -> f32 { return 1.0; }\n";
    const std::string user_text = "#include \"common.wgsl\"\nfn f() -> f32 { return helper(); }\n";
    dir_.write("common.wgsl", common_text);
    dir_.write("a.wgsl", user_text);
    dir_.write("b.wgsl", user_text);
    dir_.write("unrelated.wgsl", "fn g() {}\n");
    start();
    const std::string common = uri_of("common.wgsl");
    const std::string a = uri_of("a.wgsl");
    const std::string b = uri_of("b.wgsl");
    const std::string unrelated = uri_of("unrelated.wgsl");
    open(b, user_text);
    EXPECT_EQ(next_publish(), std::pair(b, json::array()));
    open(a, user_text);
    EXPECT_EQ(next_publish(), std::pair(a, json::array()));
    open(unrelated, "fn g() {}\n");
    EXPECT_EQ(next_publish(), std::pair(unrelated, json::array()));

    // Opening the include re-diagnoses its users, each once, in URI order.
    open(common, common_text);
    EXPECT_EQ(next_publish(), std::pair(common, json::array()));
    EXPECT_EQ(next_publish(), std::pair(a, json::array()));
    EXPECT_EQ(next_publish(), std::pair(b, json::array()));

    // An unsaved rename in the include reaches both users at their call.
    change(common, "fn renamed() -> f32 { return 1.0; }\n");
    EXPECT_EQ(next_publish(), std::pair(common, json::array()));
    for (const std::string& user : {a, b}) {
        const auto [published, d] = next_publish();
        EXPECT_EQ(published, user);
        ASSERT_EQ(d.size(), 1u) << user;
        EXPECT_EQ(d[0]["range"]["start"]["line"], 1);
    }

    // Closed, the include is read from disk again: the users are fine.
    server_->notify("textDocument/didClose", {{"textDocument", {{"uri", common}}}});
    EXPECT_EQ(next_publish(), std::pair(common, json::array()));
    EXPECT_EQ(next_publish(), std::pair(a, json::array()));
    EXPECT_EQ(next_publish(), std::pair(b, json::array()));

    // A didSave of the file while it is not open reaches them too.
    dir_.write("common.wgsl", "#endif\n");
    server_->notify("textDocument/didSave", {{"textDocument", {{"uri", common}}}});
    const auto [saved, own] = next_publish();
    EXPECT_EQ(saved, common);
    EXPECT_EQ(own.size(), 1u);
    for (const std::string& user : {a, b}) {
        const auto [published, d] = next_publish();
        EXPECT_EQ(published, user);
        ASSERT_EQ(d.size(), 1u) << user;
        EXPECT_TRUE(d[0]["message"].get<std::string>().ends_with("#endif without matching #if")) << d[0]["message"];
    }
    // The unrelated document was never re-diagnosed: the next message is
    // the answer to this request.
    server_->request(7, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", unrelated}}}});
    const auto next = server_->receive();
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"], 7);
}

TEST_F(ProcessDocuments, PackagesAndTheActiveConfigurationFromTrovikJson) {
    dir_.write("libs/core/lighting.wgsl", "fn light() -> f32 { return LIGHT_SCALE; }\n");
    // The first configuration of the file applies; "fog" is not merged in.
    dir_.write("trovik.json", R"({
        "packages": [{"name": "core", "path": "libs/core"}],
        "configurations": {"plain": {"defines": {"LIGHT_SCALE": "2.0"}},
                           "fog": {"defines": {"LIGHT_SCALE": "1.0", "USE_FOG": "1"}}}
    })");
    start();
    const std::string uri = uri_of("main.wgsl");  // not on disk: the editor text is used
    open(uri, "#include <core/lighting.wgsl>\n#ifndef USE_FOG\nfn fog() -> f32 { return light(); }\n#endif\n");
    EXPECT_EQ(diagnostics(uri), json::array());

    change(uri, "#include <core/lighting.wgsl>\n#ifdef USE_FOG\nfn fog( {\n#endif\n#include <nope/x.wgsl>\n");
    const json d = diagnostics(uri);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["range"], range(4, 0, 1000));  // the unknown package

    // Formatting never writes a configured define's value into the code,
    // nor drops a directive hidden behind a Unicode space.
    change(uri, "const s = LIGHT_SCALE;\n");
    EXPECT_EQ(diagnostics(uri), json::array());
    EXPECT_EQ(format(uri), json::array());
    change(uri, "\u00A0#ifdef USE_FOG\nconst x = 1;\n#endif\nconst y = 2;\n");
    EXPECT_EQ(diagnostics(uri), json::array());
    EXPECT_EQ(format(uri), json::array());
}

}  // namespace
}  // namespace trovik::lsp::testing
