/*
 * Converts a document identifier to and from JSON. The single uri member is required and must pass
 * URI validation; otherwise the error path is "uri".
 */
#include "lsp/protocol/text_document_identifier.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const TextDocumentIdentifier& id) { j = nlohmann::json{{"uri", id.uri}}; }

template <>
Decoded<TextDocumentIdentifier> decode<TextDocumentIdentifier>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  if (!r.ok()) return std::unexpected(r.error());
  return TextDocumentIdentifier{std::move(*uri)};
}

}  // namespace trovik::lsp
