/*
 * Writes the server capabilities as a JSON object holding only the members that are set, so an
 * unset provider is left out rather than sent as false or null.
 */
#include "lsp/protocol/server_capabilities.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const ServerCapabilities& capabilities) {
  j = nlohmann::json::object();
  json_fields::put_optional(j, "positionEncoding", capabilities.position_encoding);
  // The sync kind goes out as its protocol number; for example, incremental gives 2.
  if (capabilities.text_document_sync) j["textDocumentSync"] = static_cast<int>(*capabilities.text_document_sync);
  json_fields::put_optional(j, "hoverProvider", capabilities.hover_provider);
  json_fields::put_optional(j, "completionProvider", capabilities.completion_provider);
  json_fields::put_optional(j, "definitionProvider", capabilities.definition_provider);
  json_fields::put_optional(j, "documentSymbolProvider", capabilities.document_symbol_provider);
  json_fields::put_optional(j, "documentFormattingProvider", capabilities.document_formatting_provider);
  json_fields::put_optional(j, "foldingRangeProvider", capabilities.folding_range_provider);
  // Written through the options' own to_json, which always includes the legend.
  json_fields::put_optional(j, "semanticTokensProvider", capabilities.semantic_tokens_provider);
}

}  // namespace trovik::lsp
