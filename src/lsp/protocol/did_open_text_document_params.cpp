/*
 * Converts didOpen params, whose single required member is the full document item with its text.
 */
#include "lsp/protocol/did_open_text_document_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DidOpenTextDocumentParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
}

template <>
Decoded<DidOpenTextDocumentParams> decode<DidOpenTextDocumentParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // The whole TextDocumentItem is decoded here, so any error inside it is returned by the check on
  // the next line.
  auto document = r.required<TextDocumentItem>("textDocument");
  if (!r.ok()) return std::unexpected(r.error());
  return DidOpenTextDocumentParams{std::move(*document)};
}

}  // namespace trovik::lsp
