/*
 * Converts didClose params, which carry only the identifier of the closed document; decoding fails
 * when "textDocument" is missing or malformed.
 */
#include "lsp/protocol/did_close_text_document_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DidCloseTextDocumentParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
}

template <>
Decoded<DidCloseTextDocumentParams> decode<DidCloseTextDocumentParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // The nested identifier is decoded through the same reader, so its failure surfaces from ok()
  // below.
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  if (!r.ok()) return std::unexpected(r.error());
  return DidCloseTextDocumentParams{std::move(*document)};
}

}  // namespace trovik::lsp
