/*
 * Converts one didChange content change to and from JSON. text is required, while range and
 * rangeLength are optional and written only when set.
 */
#include "lsp/protocol/text_document_content_change_event.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const TextDocumentContentChangeEvent& change) {
  j = nlohmann::json::object();
  json_fields::put_optional(j, "range", change.range);
  json_fields::put_optional(j, "rangeLength", change.range_length);
  j["text"] = change.text;
}

template <>
Decoded<TextDocumentContentChangeEvent> decode<TextDocumentContentChangeEvent>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // An absent or null range leaves this as a change to the whole document.
  auto range = r.optional<Range>("range");
  auto range_length = r.optional<std::uint32_t>("rangeLength");
  auto text = r.required<std::string>("text");
  if (!r.ok()) return std::unexpected(r.error());
  return TextDocumentContentChangeEvent{range, range_length, std::move(*text)};
}

}  // namespace trovik::lsp
