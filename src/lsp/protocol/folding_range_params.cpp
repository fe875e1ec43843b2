/*
 * Converts foldingRange request params, which hold only the required identifier of the document to
 * fold.
 */
#include "lsp/protocol/folding_range_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const FoldingRangeParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}};
}

template <>
Decoded<FoldingRangeParams> decode<FoldingRangeParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  // A missing or malformed identifier fails the whole decode with the reader's error.
  if (!r.ok()) return std::unexpected(r.error());
  return FoldingRangeParams{std::move(*document)};
}

}  // namespace trovik::lsp
