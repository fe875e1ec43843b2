/*
 * Builds the capability record the server announces in the initialize handshake.
 * server_capabilities_json only serialises that record with to_json, so the record and its JSON
 * cannot disagree.
 */
#include "lsp/capabilities.h"

#include "lsp/semantic_tokens.h"

namespace trovik::lsp {

ServerCapabilities server_capabilities(PositionEncoding encoding) {
    ServerCapabilities capabilities;
    capabilities.position_encoding = std::string(position_encoding_name(encoding));
    capabilities.text_document_sync = TextDocumentSyncKind::full;
    capabilities.hover_provider = true;
    capabilities.completion_provider = CompletionOptions{
        .trigger_characters = std::vector<std::string>{".", "#", "<", "\""},
        .resolve_provider = std::nullopt,
    };
    capabilities.definition_provider = true;
    capabilities.document_symbol_provider = true;
    capabilities.document_formatting_provider = true;
    capabilities.folding_range_provider = true;
    // The legend comes from semantic_tokens_legend, the same source the token answers are built
    // against; range requests are left absent, so only whole-document tokens are offered.
    capabilities.semantic_tokens_provider = SemanticTokensOptions{
        .legend = semantic_tokens_legend(),
        .range = std::nullopt,
        .full = true,
    };
    return capabilities;
}

nlohmann::json server_capabilities_json(PositionEncoding encoding) {
    nlohmann::json json;
    to_json(json, server_capabilities(encoding));
    return json;
}

}  // namespace trovik::lsp
