/*
 * Converts the semantic tokens params to and from JSON. textDocument is required, and a bad URI
 * inside it fails with the path "textDocument.uri".
 */
#include "lsp/protocol/semantic_tokens_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const SemanticTokensParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
}

template <>
Decoded<SemanticTokensParams> decode<SemanticTokensParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  if (!r.ok()) return std::unexpected(r.error());
  return SemanticTokensParams{std::move(*document)};
}

}  // namespace trovik::lsp
