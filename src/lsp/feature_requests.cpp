/*
 * Answers seven LSP requests with the JSON results that are sent. Each handler converts the
 * client's position into the byte line and column the features use, calls its feature, and
 * converts what comes back into the client's columns. It then serialises the result:
 * `to_json_array` for lists, which gives `[]` when empty, or `to_json_or_null` for a single
 * optional value. Semantic tokens and folding ranges look up the open document themselves and
 * answer null when it is not open.
 */
#include "lsp/feature_requests.h"

#include "lsp/completion.h"
#include "lsp/folding.h"
#include "lsp/formatting.h"
#include "lsp/hover.h"
#include "lsp/navigation.h"
#include "lsp/position_encoding.h"
#include "lsp/semantic_tokens.h"
#include "lsp/server.h"
#include "lsp/symbols.h"

namespace trovik::lsp {
namespace {

// An empty vector still yields an empty array, which is why those answers are never null.
template <typename T>
nlohmann::json to_json_array(const std::vector<T>& items) {
    nlohmann::json array = nlohmann::json::array();
    for (const T& item : items) {
        nlohmann::json element;
        to_json(element, item);
        array.push_back(std::move(element));
    }
    return array;
}

template <typename T>
nlohmann::json to_json_or_null(const std::optional<T>& value) {
    // A default-constructed json is null, the value sent when there is no result.
    nlohmann::json json;  // null
    if (value) to_json(json, *value);
    return json;
}

}  // namespace

// Positions cross between the client's columns and the features' byte
// columns here, against the text of the document they belong to.

nlohmann::json answer_definition(const Workspace& workspace, const TextDocumentPositionParams& params) {
    const std::string& uri = params.text_document.uri.str();
    const Position at = document_positions(workspace, uri).from_client(params.position);
    std::optional<Location> location = goto_definition(workspace, uri, at.line, at.character);
    // When `goto_definition` finds nothing, the word at the cursor is looked up by name with
    // `find_definition`; this fallback needs the document to be open.
    if (!location) {
        if (const auto document = workspace.documents.find(uri); document != workspace.documents.end()) {
            if (const auto word = word_at_position(document->second, at.line, at.character)) {
                location = find_definition(workspace, uri, *word);
            }
        }
    }
    // The location is converted to client columns only here, after the fallback, so either source
    // is converted exactly once.
    if (location) location = location_to_client(workspace, std::move(*location));
    return to_json_or_null(location);
}

nlohmann::json answer_hover(const Workspace& workspace, const TextDocumentPositionParams& params) {
    const std::string& uri = params.text_document.uri.str();
    const Position at = document_positions(workspace, uri).from_client(params.position);
    return to_json_or_null(compute_hover(workspace, uri, at.line, at.character));
}

nlohmann::json answer_document_symbols(const Workspace& workspace, const DocumentSymbolParams& params) {
    const std::string& uri = params.text_document.uri.str();
    return to_json_array(document_positions(workspace, uri).each_to_client(document_symbols(workspace, uri)));
}

nlohmann::json answer_completion(const Workspace& workspace, const CompletionParams& params) {
    const std::string& uri = params.text_document.uri.str();
    const Position at = document_positions(workspace, uri).from_client(params.position);
    return to_json_array(completions(workspace, uri, at.line, at.character));
}

nlohmann::json answer_semantic_tokens(const Workspace& workspace, const SemanticTokensParams& params) {
    const auto document = workspace.documents.find(params.text_document.uri.str());
    // A document that is not open answers null rather than an empty token list.
    if (document == workspace.documents.end()) return nullptr;
    const PositionConverter positions(document->second, workspace.position_encoding);
    nlohmann::json json;
    // Token positions are converted to client columns before they are packed into the "data"
    // array.
    to_json(json, to_semantic_tokens(positions.tokens_to_client(compute_semantic_tokens(document->second))));
    return json;
}

nlohmann::json answer_folding_ranges(const Workspace& workspace, const FoldingRangeParams& params) {
    // Folding ranges name whole lines: nothing to convert.
    const auto document = workspace.documents.find(params.text_document.uri.str());
    if (document == workspace.documents.end()) return nullptr;
    return to_json_array(folding_ranges(document->second));
}

nlohmann::json answer_formatting(const Workspace& workspace, const DocumentFormattingParams& params) {
    const std::string& uri = params.text_document.uri.str();
    // `format_document` returns no edits when it cannot format, so the answer is then `[]`.
    return to_json_array(document_positions(workspace, uri).each_to_client(format_document(workspace, uri)));
}

}  // namespace trovik::lsp
