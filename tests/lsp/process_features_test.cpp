// The editor features through the built trovik-lsp: one request per feature
// on a document opened over the protocol, checked in its JSON form.

#include <gtest/gtest.h>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;

// The Light struct reaches main.wgsl only through its #include, so the hover, symbol and
// definition checks on Light below exercise that include.
constexpr const char* kCommon = "struct Light {\n    color: vec3<f32>,\n    intensity: f32,\n}\n";
// The trailing numbers are the zero-based line indexes that every position in the tests below
// counts from.
constexpr const char* kMain =
    "#include \"common.wgsl\"\n"                                   // 0
    "#ifdef FANCY\n"                                               // 1
    "#endif\n"                                                     // 2
    "@group(0) @binding(0) var<uniform> light: Light;\n"           // 3
    "@fragment\n"                                                  // 4
    "fn fs() -> @location(0) vec4<f32> {\n"                        // 5
    "    return vec4<f32>(light.color, light.intensity);\n"        // 6
    "}\n";

class ProcessFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("common.wgsl", kCommon);
        const auto main = dir_.write("main.wgsl", kMain);
        uri_ = path_to_uri(main);
        server_ = std::make_unique<LspProcess>(dir_.path());
        // start_error() puts the reason the spawn failed into the assertion message.
        ASSERT_TRUE(server_->started()) << server_->start_error();
        ASSERT_TRUE(server_->initialize({{"capabilities", json::object()}, {"rootUri", path_to_uri(dir_.path())}}));
        server_->did_open(uri_, kMain);
        // Each test starts only after the document's first diagnostics arrive, so feature requests
        // reach a server that has already analyzed the text.
        ASSERT_TRUE(server_->diagnostics_for(uri_));
    }

    void TearDown() override {
        // Nothing to end when spawning failed; otherwise shutdown followed by exit must give
        // status 0.
        if (!server_ || !server_->started()) return;
        EXPECT_EQ(server_->shut_down(), 0);
    }

    // The result of one request on the document.
    json ask(std::string_view method, json extra = json::object()) {
        json params = {{"textDocument", {{"uri", uri_}}}};
        // update puts keys such as position beside textDocument, replacing any key of the same
        // name.
        params.update(extra);
        server_->request(++id_, method, params);
        const auto response = server_->response(id_);
        EXPECT_TRUE(response) << method;
        // A missing response yields a string rather than null, so it cannot pass for an expected
        // null result such as the hover on whitespace.
        return response ? (*response)["result"] : json("no response");
    }

    static json at(std::uint32_t line, std::uint32_t character) {
        return {{"position", {{"line", line}, {"character", character}}}};
    }

    TempDir dir_;
    std::string uri_;
    std::unique_ptr<LspProcess> server_;
    std::int64_t id_ = 0;
};

TEST_F(ProcessFeaturesTest, SemanticTokens) {
    EXPECT_EQ(ask("textDocument/semanticTokens/full"),
              (json{{"data", {0, 0, 8, 6, 0,   0, 9, 13, 7, 0,  1, 0, 6, 6, 0,  1, 0, 6, 6, 0,
                              1, 0, 6, 9, 0,   0, 10, 8, 9, 0,  1, 0, 9, 9, 0,  1, 11, 9, 9, 0}}}));
}

TEST_F(ProcessFeaturesTest, FoldingRanges) {
    EXPECT_EQ(ask("textDocument/foldingRange"),
              json::parse(R"([{"startLine": 1, "endLine": 2, "kind": "region"}, {"startLine": 5, "endLine": 7}])"));
}

TEST_F(ProcessFeaturesTest, Completion) {
    // Four spaces, "return " and "vec4<f32>(" make 21 characters, so character 22 is just after
    // the l.
    const json items = ask("textDocument/completion", at(6, 22));  // after "vec4<f32>(l"
    ASSERT_TRUE(items.is_array());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], (json{{"label", "light"}, {"kind", 6}}));
    // Kinds 6 and 3 are Variable and Function in LSP. The list opens with the document's variable
    // and closes with a builtin that carries its signature.
    EXPECT_EQ(items.back(), (json{{"label", "log2"}, {"kind", 3}, {"detail", "log2(e: f32) -> f32"}}));
}

TEST_F(ProcessFeaturesTest, Hover) {
    EXPECT_EQ(ask("textDocument/hover", at(6, 42)),
              (json{{"contents",
                     {{"kind", "markdown"},
                      {"value", "```wgsl\nintensity: f32\n```\n\nfield of `struct Light` (offset 12)"}}}}));
    // Character 0 is indentation, where there is no symbol, so the result is null.
    EXPECT_EQ(ask("textDocument/hover", at(6, 0)), nullptr);
}

TEST_F(ProcessFeaturesTest, DocumentSymbols) {
    const json symbols = ask("textDocument/documentSymbol");
    ASSERT_TRUE(symbols.is_array());
    ASSERT_EQ(symbols.size(), 3u) << symbols.dump();
    const json range = {{"start", {{"line", 5}, {"character", 3}}}, {"end", {{"line", 5}, {"character", 5}}}};
    EXPECT_EQ(symbols[0],
              (json{{"name", "fs"}, {"detail", "@fragment fn"}, {"kind", 12}, {"range", range}, {"selectionRange", range}}));
    EXPECT_EQ(symbols[1]["name"], "Light");
    EXPECT_EQ(symbols[1]["children"].size(), 2u);
    EXPECT_EQ(symbols[2]["detail"], "uniform");
}

TEST_F(ProcessFeaturesTest, GotoDefinition) {
    EXPECT_EQ(ask("textDocument/definition", at(0, 3)),
              (json{{"uri", path_to_uri(dir_.path() / "common.wgsl")},
                    {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}}));
    const json light = ask("textDocument/definition", at(6, 25));
    EXPECT_EQ(light["uri"], uri_);
    EXPECT_EQ(light["range"]["start"], (json{{"line", 3}, {"character", 35}}));
}

}  // namespace
}  // namespace trovik::lsp::testing
