/*
 * Converts an opened document to and from JSON, writing all four members. Decoding requires all
 * four, with version a signed 32-bit integer.
 */
#include "lsp/protocol/text_document_item.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const TextDocumentItem& item) {
  j = nlohmann::json{
      {"uri", item.uri}, {"languageId", item.language_id}, {"version", item.version}, {"text", item.text}};
}

template <>
Decoded<TextDocumentItem> decode<TextDocumentItem>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  auto language_id = r.required<std::string>("languageId");
  auto version = r.required<std::int32_t>("version");
  auto text = r.required<std::string>("text");
  // The first missing or mistyped member, in the order read above, is the one reported.
  if (!r.ok()) return std::unexpected(r.error());
  return TextDocumentItem{std::move(*uri), std::move(*language_id), *version, std::move(*text)};
}

}  // namespace trovik::lsp
