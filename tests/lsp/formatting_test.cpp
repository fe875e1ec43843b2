// Whole-document formatting over analyses made by update_document: the
// range of the one edit, the cases that give no edit, and that the printed
// text is the analysed (preprocessed) one.

#include <gtest/gtest.h>

#include <string>

#include "lsp/feature_requests.h"
#include "lsp/formatting.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

constexpr const char* kUri = "untitled:format-me";

// The workspace is taken by value, so each call analyses into its own copy. A test passes a
// prepared workspace to set defines, and the document is always opened under kUri.
std::vector<TextEdit> format_text(const std::string& text, Workspace workspace = Workspace{""}) {
    update_document(workspace, kUri, text);
    return format_document(workspace, kUri);
}

// end is where the single edit's range must stop; the test checks that the range starts at 0,0.
struct RangeCase {
    const char* name;
    std::string text;
    Position end;
    std::string new_text;
};

class FormattingRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FormattingRange, OneEditOverTheWholeText) {
    const RangeCase& c = GetParam();
    const auto edits = format_text(c.text);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].range, (Range{{0, 0}, c.end}));
    EXPECT_EQ(edits[0].new_text, c.new_text);
}

// The end is one line past the text's last line, at that line's length, with or without a final
// break. "const x = 1;" ends at 1,12 either way, "const  y=2;" gives 2,11, and "const x=1;\n\n"
// gives 2,0 because its last line is empty. The new text uses LF breaks, ends with one, and puts a
// blank line between declarations.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormattingRange,
    ::testing::Values(RangeCase{"OneLine", "const x = 1;", {1, 12}, "const x = 1;\n"},
                      RangeCase{"OneLineWithBreak", "const x = 1;\n", {1, 12}, "const x = 1;\n"},
                      RangeCase{"CrlfNoFinalBreak", "const x = 1;\r\nconst y = 2;", {2, 12},
                                "const x = 1;\n\nconst y = 2;\n"},
                      RangeCase{"CrlfFinalBreak", "const x = 1;\r\nconst  y=2;\r\n", {2, 11},
                                "const x = 1;\n\nconst y = 2;\n"},
                      RangeCase{"TrailingEmptyLine", "const x=1;\n\n", {2, 0}, "const x = 1;\n"},
                      RangeCase{"Empty", "", {0, 0}, ""},
                      RangeCase{"HashNotFirstOnItsLine", "const x = 1; // #not a directive\n", {1, 32},
                                "const x = 1; // #not a directive\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text must give no edit. This covers modules that fail to parse, resolve or validate, and
// any text with a directive line, even one indented by tabs or Unicode white space.
TEST(Formatting, NoEditWithoutAValidModuleOrWithADirectiveLine) {
    const char* cases[] = {
        "fn broken( {",                      // does not parse
        "fn f() { let x: u32 = 1.5; }",      // resolves but is rejected
        "fn f() { return; return; }\nfn g() -> i32 { }",  // fails validation
        "#pragma once\nconst x = 1;",
        "const x = 1;\n   \t#pragma once\n",
        "#define N 1\nconst x = N;",
        // The preprocessor trims Unicode white space before the "#" too.
        "\u00A0#define N 1\nconst x = N;",
        "\u3000#ifdef NOT_SET\nconst x = 1;\n#endif\nconst y = 2;",
        "\u0085#ifdef NOT_SET\nconst x = 1;\n#endif\nconst y = 2;",
    };
    for (const char* text : cases) EXPECT_TRUE(format_text(text).empty()) << text;
    EXPECT_TRUE(format_document(Workspace{""}, kUri).empty());  // not open
}

TEST(Formatting, NoEditWhenAConfiguredDefineWouldBeExpanded) {
    Workspace workspace{""};
    workspace.defines["SCALE"] = "4";
    EXPECT_TRUE(format_text("const s=SCALE;", workspace).empty());
    // A define that the text does not use changes nothing.
    const auto edits = format_text("const s=2;", std::move(workspace));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].new_text, "const s = 2;\n");
}

// The file on disk holds only the first line. The edit must print the editor text and end at 2,16,
// just past the 16-character "const unsaved=2;".
TEST(Formatting, PrintsTheEditorTextOfASavedFile) {
    testing::TempDir dir;
    const auto saved = dir.write("saved.wgsl", "const a=1;\n");
    Workspace workspace(dir.path());
    const std::string uri = path_to_uri(std::filesystem::canonical(saved));
    update_document(workspace, uri, "const a=1;\nconst unsaved=2;\n");
    const auto edits = format_document(workspace, uri);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].new_text, "const a = 1;\n\nconst unsaved = 2;\n");
    EXPECT_EQ(edits[0].range, (Range{{0, 0}, {2, 16}}));
}

TEST(Formatting, AnswerIsTheSameEditWhateverTheOptions) {
    Workspace workspace{""};
    update_document(workspace, kUri, "fn f(){return;}");
    nlohmann::json results[2];
    const bool spaces[] = {true, false};
    for (int i = 0; i < 2; ++i) {
        // Run 0 asks for tab size 2 with spaces, and run 1 for tab size 8 with tabs. Both must
        // give the same four-space indentation, and the range ends at 1,15, past the 15-character
        // input.
        auto params = decode<DocumentFormattingParams>(nlohmann::json{
            {"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 2 + 6 * i}, {"insertSpaces", spaces[i]}}}});
        ASSERT_TRUE(params);
        results[i] = answer_formatting(workspace, *params);
    }
    EXPECT_EQ(results[0], results[1]);
    ASSERT_EQ(results[0].size(), 1u);
    EXPECT_EQ(results[0][0]["newText"], "fn f() {\n    return;\n}\n");
    EXPECT_EQ(results[0][0]["range"]["end"], (nlohmann::json{{"line", 1}, {"character", 15}}));
}

}  // namespace
}  // namespace trovik::lsp
