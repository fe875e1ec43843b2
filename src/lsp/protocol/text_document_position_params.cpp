/*
 * Converts the document-and-position params to and from JSON. Both members are required, and
 * errors carry nested paths such as "textDocument.uri" or "position.character".
 */
#include "lsp/protocol/text_document_position_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const TextDocumentPositionParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}, {"position", params.position}};
}

template <>
Decoded<TextDocumentPositionParams> decode<TextDocumentPositionParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  auto position = r.required<Position>("position");
  if (!r.ok()) return std::unexpected(r.error());
  return TextDocumentPositionParams{std::move(*document), *position};
}

}  // namespace trovik::lsp
