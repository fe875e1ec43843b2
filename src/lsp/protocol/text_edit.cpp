/*
 * Converts a TextEdit to and from JSON. range and newText are required, and the member new_text
 * maps to the key "newText".
 */
#include "lsp/protocol/text_edit.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const TextEdit& edit) {
  j = nlohmann::json{{"range", edit.range}, {"newText", edit.new_text}};
}

template <>
Decoded<TextEdit> decode<TextEdit>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto range = r.required<Range>("range");
  auto text = r.required<std::string>("newText");
  if (!r.ok()) return std::unexpected(r.error());
  return TextEdit{*range, std::move(*text)};
}

}  // namespace trovik::lsp
