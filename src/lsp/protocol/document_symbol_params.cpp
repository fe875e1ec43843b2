/*
 * Converts documentSymbol request params, which hold only the required identifier of the document
 * to outline.
 */
#include "lsp/protocol/document_symbol_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DocumentSymbolParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
}

template <>
Decoded<DocumentSymbolParams> decode<DocumentSymbolParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  // Returns the reader's error unchanged when "textDocument" is missing or malformed.
  if (!r.ok()) return std::unexpected(r.error());
  return DocumentSymbolParams{std::move(*document)};
}

}  // namespace trovik::lsp
