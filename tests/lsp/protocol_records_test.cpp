/*
 * Checks the LSP protocol records in both directions. decode<T> turns JSON into a typed record, or
 * into an error whose message names the failing member by a dotted path with array indices.
 * Converting a record to nlohmann::json writes it back with unset optional members left out. Each
 * test either parses JSON with Json::parse or builds a record directly, then compares fields,
 * error texts or whole JSON values. Some records are converted to JSON and decoded again to check
 * that they come back equal.
 */
#include <gtest/gtest.h>

#include "lsp/protocol/completion_item.h"
#include "lsp/protocol/completion_params.h"
#include "lsp/protocol/did_change_text_document_params.h"
#include "lsp/protocol/did_open_text_document_params.h"
#include "lsp/protocol/did_save_text_document_params.h"
#include "lsp/protocol/document_formatting_params.h"
#include "lsp/protocol/document_symbol.h"
#include "lsp/protocol/folding_range.h"
#include "lsp/protocol/goto_definition_response.h"
#include "lsp/protocol/hover.h"
#include "lsp/protocol/initialize_params.h"
#include "lsp/protocol/publish_diagnostics_params.h"
#include "lsp/protocol/semantic_tokens.h"
#include "lsp/protocol/server_capabilities.h"
#include "lsp/protocol/text_document_position_params.h"
#include "lsp/protocol/text_edit.h"

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;

// Parses a URI literal and throws through value() when the text does not parse, so only literals
// known to be valid belong here.
Uri uri(const char* text) { return Uri::parse(text).value(); }

TEST(ProtocolRecords, DecodeErrorsNameTheMemberByPath) {
  // Each case must fail, and its message must equal the expected text exactly: the member path, a
  // colon, then the reason.
  auto check = [](const char* what, auto decoded, const std::string& expected) {
    ASSERT_FALSE(decoded) << what;
    EXPECT_EQ(decoded.error().message, expected) << what;
  };
  // An empty textDocument object gives the nested path textDocument.uri, so the path is built from
  // every object level the decoder passes through.
  check("no uri", decode<TextDocumentPositionParams>(Json::parse(R"({"textDocument":{},"position":{"line":0,"character":0}})")),
        "textDocument.uri: missing member");
  check("negative line",
        decode<TextDocumentPositionParams>(
            Json::parse(R"({"textDocument":{"uri":"file:///a"},"position":{"line":-1,"character":0}})")),
        "position.line: expected an unsigned 32-bit integer");
  // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so it fails with the same
  // message as -1 above.
  check("line too big",
        decode<TextDocumentPositionParams>(
            Json::parse(R"({"textDocument":{"uri":"file:///a"},"position":{"line":4294967296,"character":0}})")),
        "position.line: expected an unsigned 32-bit integer");
  // A blank is outside URI syntax, so a string member can be present and still fail as a URI.
  check("bad uri", decode<DidOpenTextDocumentParams>(Json::parse(
                       R"({"textDocument":{"uri":"file:///a b","languageId":"wgsl","version":1,"text":""}})")),
        "textDocument.uri: not a valid URI");
  check("no version", decode<DidOpenTextDocumentParams>(
                          Json::parse(R"({"textDocument":{"uri":"file:///a","languageId":"wgsl","text":""}})")),
        "textDocument.version: missing member");
  // The first change decodes; the second has only a null range, and the index in brackets shows
  // which array element failed.
  check("change without text",
        decode<DidChangeTextDocumentParams>(Json::parse(
            R"({"textDocument":{"uri":"file:///a","version":2},"contentChanges":[{"text":"x"},{"range":null}]})")),
        "contentChanges[1].text: missing member");
  check("formatting options required",
        decode<DocumentFormattingParams>(Json::parse(R"({"textDocument":{"uri":"file:///a"}})")),
        "options: missing member");
  // options takes keys beyond tabSize and insertSpaces, but each value must be a boolean, an
  // integer or a string, so the array under x fails with its own key in the path.
  check("formatting option of another type",
        decode<DocumentFormattingParams>(Json::parse(
            R"({"textDocument":{"uri":"file:///a"},"options":{"tabSize":4,"insertSpaces":true,"x":[1]}})")),
        "options.x: expected a boolean, an integer or a string");
  // A failure at the top level carries no path and no colon.
  check("params not an object", decode<DidSaveTextDocumentParams>(Json::array()), "expected an object");
}

TEST(ProtocolRecords, DidChangeKeepsEveryChangeInOrder) {
  // A ranged edit and a whole-text change in one message must both survive decoding, in their
  // order.
  auto params = decode<DidChangeTextDocumentParams>(Json::parse(R"({
      "textDocument":{"uri":"untitled:1","version":7},
      "contentChanges":[{"range":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},
                         "rangeLength":1,"text":"a"},
                        {"text":"whole"}]})"));
  ASSERT_TRUE(params) << params.error().message;
  EXPECT_EQ(params->text_document.version, 7);
  ASSERT_EQ(params->content_changes.size(), 2u);
  // rangeLength is accepted alongside the range, and the range compares as start and end
  // positions.
  EXPECT_EQ(params->content_changes[0].range, (Range{{0, 1}, {0, 2}}));
  EXPECT_EQ(params->content_changes[1].text, "whole");
  // A change without a range decodes with an empty range.
  EXPECT_FALSE(params->content_changes[1].range);
}

TEST(ProtocolRecords, InitializeParamsAllowAbsentOrNullMembersButCheckTypes) {
  // An explicit null for processId and rootUri decodes the same as leaving them out: both
  // optionals stay empty.
  auto minimal = decode<InitializeParams>(Json::parse(R"({"capabilities":{},"processId":null,"rootUri":null})"));
  ASSERT_TRUE(minimal) << minimal.error().message;
  EXPECT_FALSE(minimal->root_uri);
  EXPECT_FALSE(minimal->process_id);

  // The fullest form also carries an unknown member, which is ignored, not rejected. rootPath is
  // kept as given and is not checked against rootUri.
  auto full = decode<InitializeParams>(Json::parse(R"({
      "processId":42,"clientInfo":{"name":"ed","version":"1"},"rootPath":"D:/proj",
      "rootUri":"file:///C:/work","capabilities":{"textDocument":{}},"trace":"off",
      "workspaceFolders":[{"uri":"file:///C:/work","name":"work"}],"unknownMember":1})"));
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->process_id, 42);
  EXPECT_EQ(full->root_uri->str(), "file:///C:/work");
  EXPECT_EQ(full->root_path, "D:/proj");
  EXPECT_EQ(full->workspace_folders->at(0).name, "work");

  // Every entry after the first starts from a valid capabilities object, so each message comes
  // from the one member that is wrong, paired with its exact text.
  const std::pair<const char*, const char*> bad[] = {
      {R"({})", "capabilities: missing member"},
      {R"({"capabilities":[]})", "capabilities: expected an object"},
      {R"({"capabilities":{},"processId":"12"})", "processId: expected a 32-bit integer"},
      {R"({"capabilities":{},"rootUri":"file:///a b"})", "rootUri: not a valid URI"},
      {R"({"capabilities":{},"rootPath":3})", "rootPath: expected a string"},
      {R"({"capabilities":{},"trace":"loud"})", "trace: expected \"off\", \"messages\" or \"verbose\""},
      {R"({"capabilities":{},"workspaceFolders":[{"uri":"file:///a"}]})", "workspaceFolders[0].name: missing member"},
  };
  for (const auto& [text, error] : bad) {
    auto decoded = decode<InitializeParams>(Json::parse(text));
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error().message, error) << text;
  }
}

TEST(ProtocolRecords, OptionalMembersWithoutValueAreLeftOut) {
  // Hover's range is unset, so the JSON holds only contents.
  EXPECT_EQ(Json(Hover{{MarkupKind::markdown, "x"}, std::nullopt}),
            Json::parse(R"({"contents":{"kind":"markdown","value":"x"}})"));
  // The kind is written as its number, 25 for type_parameter, and the unset third member is
  // dropped.
  EXPECT_EQ(Json(CompletionItem{"vec3", CompletionItemKind::type_parameter, std::nullopt}),
            Json::parse(R"({"label":"vec3","kind":25})"));
  // Only the two lines are set, and nothing else appears in the output.
  EXPECT_EQ(Json(FoldingRange{.start_line = 1, .end_line = 4}), Json::parse(R"({"startLine":1,"endLine":4})"));
  // An empty data list is still written as [], unlike an unset optional, which disappears.
  EXPECT_EQ(Json(SemanticTokens{std::nullopt, {}}), Json::parse(R"({"data":[]})"));
  // The diagnostics list is kept even when empty, while the unset third member disappears.
  EXPECT_EQ(Json(PublishDiagnosticsParams{uri("file:///a"), {}, std::nullopt}),
            Json::parse(R"({"uri":"file:///a","diagnostics":[]})"));
  // Severity error is written as 1, and character 1000 goes out unchanged, so serialization does
  // not clamp it to any line length.
  EXPECT_EQ(Json(Diagnostic{{{2, 0}, {2, 1000}}, DiagnosticSeverity::error, "trovik", "boom"}),
            Json::parse(R"({"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":1000}},
                            "severity":1,"source":"trovik","message":"boom"})"));
}

// A struct symbol with one field child checks three things: nesting, optionals left out inside
// children, and decoding as the inverse of serialization.
TEST(ProtocolRecords, DocumentSymbolsNestAndRoundTrip) {
  Range r{{1, 7}, {1, 12}};
  DocumentSymbol field{"color", std::nullopt, SymbolKind::field, r, r, std::nullopt};
  DocumentSymbol light{"Light", "struct", SymbolKind::struct_, r, r, std::vector<DocumentSymbol>{field}};
  Json json = light;
  // SymbolKind values are written as numbers: 23 for struct_ and 8 for field.
  EXPECT_EQ(json["kind"], 23);
  EXPECT_EQ(json["children"][0]["kind"], 8);
  // The child's children and detail are unset, so neither key appears in its JSON.
  EXPECT_FALSE(json["children"][0].contains("children"));
  EXPECT_FALSE(json["children"][0].contains("detail"));
  // Decoding the written JSON gives back a symbol equal to the original, children included.
  EXPECT_EQ(decode<DocumentSymbol>(json).value(), light);
}

TEST(ProtocolRecords, DefinitionResponseIsOneLocationOrAList) {
  Location loc{uri("file:///a.wgsl"), {{3, 3}, {3, 7}}};
  // A single Location converts to a bare object, not a one-element list.
  Json one = GotoDefinitionResponse(loc);
  EXPECT_EQ(one, Json::parse(R"({"uri":"file:///a.wgsl","range":{"start":{"line":3,"character":3},
                                 "end":{"line":3,"character":7}}})"));
  EXPECT_EQ(decode<Location>(one).value(), loc);
  // A list of two locations converts to a JSON array of size two.
  Json many = GotoDefinitionResponse(std::vector<Location>{loc, loc});
  EXPECT_EQ(many.size(), 2u);
  // TextEdit's text goes out under the key newText.
  EXPECT_EQ(Json(TextEdit{{{0, 0}, {1, 12}}, "const x = 1;\n"})["newText"], "const x = 1;\n");
}

// context is optional, but when present it must decode fully.
TEST(ProtocolRecords, CompletionParamsReadTheOptionalContext) {
  auto params = decode<CompletionParams>(Json::parse(
      R"({"textDocument":{"uri":"file:///a"},"position":{"line":1,"character":2},
          "context":{"triggerKind":2,"triggerCharacter":"#"}})"));
  ASSERT_TRUE(params) << params.error().message;
  EXPECT_EQ(params->context->trigger_character, "#");
  // An empty context object makes the decode of the whole params fail.
  EXPECT_FALSE(decode<CompletionParams>(Json::parse(
      R"({"textDocument":{"uri":"file:///a"},"position":{"line":1,"character":2},"context":{}})")));
}

// Only the members assigned are written; every other capability stays out of the JSON.
TEST(ProtocolRecords, CapabilitiesHoldOnlyTheMembersSet) {
  ServerCapabilities capabilities;
  capabilities.text_document_sync = TextDocumentSyncKind::full;
  // The unset second member of CompletionOptions does not appear in the output.
  capabilities.completion_provider = CompletionOptions{std::vector<std::string>{".", "#"}, std::nullopt};
  // The legend carries the type names and an empty modifier list. The unset middle member is
  // dropped, and full is written as true.
  capabilities.semantic_tokens_provider = SemanticTokensOptions{{{"function", "type"}, {}}, std::nullopt, true};
  EXPECT_EQ(Json(capabilities), Json::parse(R"({
      "textDocumentSync":1,
      "completionProvider":{"triggerCharacters":[".","#"]},
      "semanticTokensProvider":{"legend":{"tokenTypes":["function","type"],"tokenModifiers":[]},"full":true}})"));
}

}  // namespace
}  // namespace trovik::lsp
