/*
 * Converts didSave params: the required document identifier and an optional saved text, which may
 * be absent or null.
 */
#include "lsp/protocol/did_save_text_document_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DidSaveTextDocumentParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
  json_fields::put_optional(j, "text", params.text);
}

template <>
Decoded<DidSaveTextDocumentParams> decode<DidSaveTextDocumentParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  // The text is left as an optional and moved through as is, so a save without text yields an
  // empty optional.
  auto text = r.optional<std::string>("text");
  if (!r.ok()) return std::unexpected(r.error());
  return DidSaveTextDocumentParams{std::move(*document), std::move(text)};
}

}  // namespace trovik::lsp
