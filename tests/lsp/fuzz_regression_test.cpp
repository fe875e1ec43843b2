// Inputs found while fuzzing the server, and the limits it must hold on
// hostile input: oversized frames and documents that are not valid UTF-8.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/compile.h"
#include "lsp/feature_requests.h"
#include "lsp/transport/framing.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

using nlohmann::json;

TEST(LspFuzzRegression, ContentLengthOfTwoToTheSixtySecondIsRefusedBeforeReading) {
    std::istringstream in("Content-Length: 4611686018427387904\r\n\r\n{}");
    auto frame = read_frame(in);
    ASSERT_FALSE(frame.has_value());
    EXPECT_NE(frame.error().message.find("exceeds the limit"), std::string::npos) << frame.error().message;
}

// Every request on a document, sent as the server sends its answers.
void answer_everything(const Workspace& workspace, const std::string& uri) {
    const json document = {{"uri", uri}};
    for (int line = 0; line < 4; ++line) {
        for (int character : {0, 1, 3, 4, 7, 40}) {
            const json at = {{"textDocument", document}, {"position", {{"line", line}, {"character", character}}}};
            for (const json& answer : {answer_completion(workspace, *decode<CompletionParams>(at)),
                                       answer_hover(workspace, *decode<TextDocumentPositionParams>(at)),
                                       answer_definition(workspace, *decode<TextDocumentPositionParams>(at))})
                (void)answer.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
    const json whole = {{"textDocument", document}};
    (void)answer_document_symbols(workspace, *decode<DocumentSymbolParams>(whole));
    (void)answer_semantic_tokens(workspace, *decode<SemanticTokensParams>(whole));
    (void)answer_folding_ranges(workspace, *decode<FoldingRangeParams>(whole));
    const json formatting = {{"textDocument", document}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}};
    (void)answer_formatting(workspace, *decode<DocumentFormattingParams>(formatting));
}

TEST(LspFuzzRegression, InvalidUtf8DocumentGivesOneDiagnosticAndEveryFeatureAnswers) {
    testing::TempDir dir;
    Workspace workspace(dir.path());
    // Held in memory only: the editor text goes through the whole pipeline.
    const std::string memory_uri = path_to_uri(dir.path() / "memory.wgsl");
    update_document(workspace, memory_uri, "fn f\xFF() {}\n// \xC3\n#define X \xE2\x82\nfn \xF0\x9F(x: X) {}\n");
    EXPECT_EQ(document_diagnostics(workspace, memory_uri).size(), 1u);
    answer_everything(workspace, memory_uri);

    // Included from disk, where the file's own bytes are read.
    dir.write("disk.wgsl", "fn ok() {}\n\xFF\xFE\n");
    const std::string disk_uri = path_to_uri(dir.write("main.wgsl", ""));
    update_document(workspace, disk_uri, "#include \"disk.wgsl\"\nfn main_fn() {}\n");
    const auto diagnostics = document_diagnostics(workspace, disk_uri);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_FALSE(diagnostics[0].message.empty());
    answer_everything(workspace, disk_uri);
}

}  // namespace
}  // namespace trovik::lsp
