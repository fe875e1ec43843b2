/*
 * Converts formatting-request params; both the document identifier and the options are required,
 * and the options' own decoder checks their members.
 */
#include "lsp/protocol/document_formatting_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DocumentFormattingParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}, {"options", params.options}};
}

template <>
Decoded<DocumentFormattingParams> decode<DocumentFormattingParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  // A failure inside the options, such as a non-integer extra option, is reported by the reader.
  auto options = r.required<FormattingOptions>("options");
  if (!r.ok()) return std::unexpected(r.error());
  return DocumentFormattingParams{std::move(*document), *options};
}

}  // namespace trovik::lsp
