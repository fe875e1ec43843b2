// The editor features on analyses made by the real pipeline: a document on
// disk that includes a second file, preprocessed and parsed by
// update_document.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lsp/completion.h"
#include "lsp/hover.h"
#include "lsp/navigation.h"
#include "lsp/symbols.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

constexpr const char* kCommon =
    "struct Light {\n"
    "    color: vec3<f32>,\n"
    "    intensity: f32,\n"
    "}\n"
    "fn helper(n: f32, l: f32) -> f32 { return n * l; }\n";

constexpr const char* kMain =
    "#include \"common.wgsl\"\n"                                          // 0
    "@group(0) @binding(1) var<uniform> light: Light;\n"                  // 1
    "@fragment\n"                                                         // 2
    "fn fs(@location(0) uv: vec2<f32>) -> @location(0) vec4<f32> {\n"     // 3
    "    var t: f32 = helper(light.intensity, uv.x);\n"                   // 4
    "    return vec4<f32>(light.color, t);\n"                             // 5
    "}\n";

class FeaturesPipelineTest : public ::testing::Test {
protected:
    // Writes both files into the temporary directory, then analyses the main one with its own text
    // as the editor text. The asserts stop each test early if parsing failed or if analysis.files
    // does not hold two files: the document and the one it includes.
    void SetUp() override {
        common_ = dir_.write("common.wgsl", kCommon);
        const auto main = dir_.write("main.wgsl", kMain);
        uri_ = path_to_uri(main);
        update_document(workspace_, uri_, kMain);
        const auto& analysis = workspace_.analyses.at(uri_);
        ASSERT_TRUE(analysis.module) << "the sample did not parse";
        ASSERT_EQ(analysis.files.size(), 2u);
    }

    std::optional<std::string> hover(std::uint32_t line, std::uint32_t character) {
        auto result = compute_hover(workspace_, uri_, line, character);
        if (!result) return std::nullopt;
        return result->contents.value;
    }

    testing::TempDir dir_;
    std::filesystem::path common_;
    Workspace workspace_{""};
    std::string uri_;
};

TEST_F(FeaturesPipelineTest, HoverShowsDeclarationsOfBothFiles) {
    EXPECT_EQ(hover(1, 42),
              "```wgsl\nstruct Light {\n    color: vec3<f32>,  // offset: 0\n    intensity: f32,  // offset: 12\n}\n"
              "```\nSize: 16 bytes");
    EXPECT_EQ(hover(4, 32), "```wgsl\nintensity: f32\n```\n\nfield of `struct Light` (offset 12)");
    EXPECT_EQ(hover(1, 36), "```wgsl\nvar<uniform> light: Light\n```\n\n@group(0) @binding(1)");
    EXPECT_EQ(hover(3, 3), "```wgsl\n@fragment\nfn fs(uv: vec2<f32>) -> vec4<f32>\n```");
    EXPECT_EQ(hover(4, 18), "```wgsl\nfn helper(n: f32, l: f32) -> f32\n```");
    EXPECT_EQ(hover(4, 8), "```wgsl\nvar t: f32  // local\n```\n\nin `@fragment fn fs`");
    EXPECT_EQ(hover(3, 19), "```wgsl\nuv: vec2<f32>  // parameter\n```\n\nin `@fragment fn fs`");
}

TEST_F(FeaturesPipelineTest, CompletionOffersIncludedSymbols) {
    workspace_.documents[uri_] = workspace_.documents[uri_].str() + "hel";
    const auto items = completions(workspace_, uri_, 7, 3);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].label, "helper");
    EXPECT_EQ(items[0].detail, "fn(n, l)");
}

TEST_F(FeaturesPipelineTest, SymbolsPlacedInTheDocumentText) {
    std::vector<std::pair<std::string, std::uint32_t>> placed;
    for (const auto& symbol : document_symbols(workspace_, uri_)) placed.emplace_back(symbol.name, symbol.range.start.line);
    // helper is declared in the included file and placed at its call.
    for (const auto& want : std::vector<std::pair<std::string, std::uint32_t>>{
             {"fs", 3}, {"helper", 4}, {"Light", 1}, {"light", 1}}) {
        // Only presence is checked, so the order of symbols and any extra symbols do not matter.
        EXPECT_NE(std::find(placed.begin(), placed.end(), want), placed.end()) << want.first;
    }
}

TEST_F(FeaturesPipelineTest, DefinitionsThroughTheIncludeLineAndIncludedFile) {
    // Column 12 lies inside the quoted file name, which must resolve to the included file's own
    // URI rather than the document's.
    const auto include = goto_definition(workspace_, uri_, 0, 12);
    ASSERT_TRUE(include);
    EXPECT_EQ(include->uri.str(), path_to_uri(common_));

    const auto helper = goto_definition(workspace_, uri_, 4, 20);
    ASSERT_TRUE(helper);
    EXPECT_TRUE(helper->uri.str().ends_with("/common.wgsl")) << helper->uri.str();
    EXPECT_EQ(helper->range, (Range{{4, 3}, {4, 9}}));

    const auto light = goto_definition(workspace_, uri_, 5, 22);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->uri.str(), uri_);
    EXPECT_EQ(light->range, (Range{{1, 35}, {1, 40}}));
}

}  // namespace
}  // namespace trovik::lsp
