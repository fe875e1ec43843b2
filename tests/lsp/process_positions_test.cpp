// Columns through the built trovik-lsp, once for a client that counts UTF-16
// code units and once for one that negotiates UTF-8 bytes: every feature on
// a line with CJK text and an emoji before the word.

#include <gtest/gtest.h>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;

// "/* 光😀 */ " is 14 bytes and 10 UTF-16 units; a lone "😀" 4 bytes and 2 units.
#define PREFIX "/* \xE5\x85\x89\xF0\x9F\x98\x80 */ "
#define EMOJI "\xF0\x9F\x98\x80"

constexpr const char* kCommon = PREFIX "fn shade(x: f32) -> f32 { return x; }\n";
const std::string kMainLines[] = {
    "#include \"common.wgsl\"",
    PREFIX "@fragment fn main() -> /* " EMOJI " */ @location(0) vec4<f32> { return vec4<f32>(shade(1.0)); }",
    PREFIX "fn local() -> f32 { return shade(2.0); }",
};
constexpr const char* kBroken = PREFIX "fn f() -> f32 { return shadx(1.0); }\n";
constexpr const char* kFormatted = "const x = 1;\n" PREFIX "const y = 2;";

struct EncodingCase {
    const char* name;
    json capabilities;
    const char* encoding;
    bool utf16;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class ProcessPositions : public ::testing::TestWithParam<EncodingCase> {
protected:
    void SetUp() override {
        dir_.write("common.wgsl", kCommon);
        std::string main_text;
        for (const auto& line : kMainLines) main_text += line + "\n";
        uri_ = path_to_uri(dir_.write("main.wgsl", main_text));
        server_ = std::make_unique<LspProcess>(dir_.path());
        ASSERT_TRUE(server_->started()) << server_->start_error();
        const auto init = server_->initialize(
            {{"capabilities", GetParam().capabilities}, {"rootUri", path_to_uri(dir_.path())}});
        ASSERT_TRUE(init);
        EXPECT_EQ((*init)["result"]["capabilities"]["positionEncoding"], GetParam().encoding);
        server_->did_open(uri_, main_text);
        ASSERT_TRUE(server_->diagnostics_for(uri_));
    }

    void TearDown() override {
        if (!server_ || !server_->started()) return;
        EXPECT_EQ(server_->shut_down(), 0);
    }

    json ask(std::string_view method, const std::string& uri, json extra = json::object()) {
        json params = {{"textDocument", {{"uri", uri}}}};
        params.update(extra);
        server_->request(++id_, method, params);
        const auto response = server_->response(id_);
        EXPECT_TRUE(response) << method;
        return response ? (*response)["result"] : json("no response");
    }

    // The client's column of byte `bytes` of a line that has `emojis` emoji
    // and one CJK character before it (each emoji 2 bytes more than its
    // units, the CJK character 2 more than its unit).
    std::uint32_t column(std::size_t bytes, int emojis = 1) const {
        const std::size_t shift = GetParam().utf16 ? 2 + 2 * static_cast<std::size_t>(emojis) : 0;
        return static_cast<std::uint32_t>(bytes - shift);
    }
    static json at(std::uint32_t line, std::uint32_t character) {
        return {{"position", {{"line", line}, {"character", character}}}};
    }
    static json range(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
        return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
    }

    TempDir dir_;
    std::string uri_;
    std::unique_ptr<LspProcess> server_;
    std::int64_t id_ = 0;
};

TEST_P(ProcessPositions, EveryFeatureCountsColumnsAsNegotiated) {
    const std::string& line1 = kMainLines[1];
    const std::uint32_t shade = column(line1.find("shade"));

    // Diagnostics: the unknown function is underlined where it stands.
    const std::string broken = "untitled:broken";
    server_->did_open(broken, kBroken);
    const auto published = server_->diagnostics_for(broken);
    ASSERT_TRUE(published);
    const json& diagnostics = (*published)["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
    EXPECT_EQ(diagnostics[0]["range"]["start"],
              (json{{"line", 0}, {"character", column(std::string_view(kBroken).find("shadx"))}}))
        << diagnostics.dump();

    // Hover and completion read the cursor in the client's columns.
    const json hover = ask("textDocument/hover", uri_, at(1, shade + 1));
    ASSERT_TRUE(hover.is_object()) << hover.dump();
    EXPECT_NE(hover["contents"]["value"].get<std::string>().find("fn shade"), std::string::npos);
    const json items = ask("textDocument/completion", uri_, at(1, shade + 3));
    ASSERT_TRUE(items.is_array() && !items.empty());
    bool offers_shade = false;
    for (const json& item : items) {
        const std::string label = item["label"];
        EXPECT_TRUE(label.starts_with("sha")) << label;  // the prefix is "sha", nothing shorter
        offers_shade = offers_shade || label == "shade";
    }
    EXPECT_TRUE(offers_shade);

    // Definition: a target in an included file that is not open is counted
    // in that file's text.
    const json definition = ask("textDocument/definition", uri_, at(1, shade + 2));
    const std::uint32_t declared = column(std::string_view(kCommon).find("shade"));
    EXPECT_EQ(definition,
              (json{{"uri", path_to_uri(std::filesystem::canonical(dir_.path() / "common.wgsl"))},
                    {"range", range(0, declared, declared + 5)}}));

    // Symbols: "local" on line 2.
    const json symbols = ask("textDocument/documentSymbol", uri_);
    bool found_local = false;
    for (const json& symbol : symbols) {
        if (symbol["name"] != "local") continue;
        found_local = true;
        const std::uint32_t local = column(kMainLines[2].find("local"));
        EXPECT_EQ(symbol["selectionRange"], range(2, local, local + 5));
    }
    EXPECT_TRUE(found_local) << symbols.dump();

    // Semantic tokens: the two attributes of line 1 with an emoji between them.
    const std::uint32_t fragment = column(line1.find("@fragment"));
    const std::uint32_t location = column(line1.find("@location"), 2);
    EXPECT_EQ(ask("textDocument/semanticTokens/full", uri_),
              (json{{"data", {0, 0, 8, 6, 0, 0, 9, 13, 7, 0, 1, fragment, 9, 9, 0, 0, location - fragment, 9, 9, 0}}}));

    // Formatting: the edit ends at the last line's length.
    const std::string formatted = "untitled:formatted";
    server_->did_open(formatted, kFormatted);
    ASSERT_TRUE(server_->diagnostics_for(formatted));
    const json edits = ask("textDocument/formatting", formatted, {{"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
    ASSERT_EQ(edits.size(), 1u) << edits.dump();
    const std::string last_line = std::string(kFormatted).substr(std::string_view(kFormatted).find('\n') + 1);
    EXPECT_EQ(edits[0]["range"]["end"], (json{{"line", 2}, {"character", column(last_line.size())}}));
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ProcessPositions,
    ::testing::Values(EncodingCase{"Utf16ByDefault", json::object(), "utf-16", true},
                      EncodingCase{"Utf16Offered", {{"general", {{"positionEncodings", {"utf-16"}}}}}, "utf-16", true},
                      EncodingCase{"Utf8Offered", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}, "utf-8",
                                   false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trovik::lsp::testing
