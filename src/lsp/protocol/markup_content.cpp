/*
 * Converts MarkupContent to and from JSON, writing the kind enum as its string and accepting only
 * those two strings back.
 */
#include "lsp/protocol/markup_content.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const MarkupContent& content) {
  j = nlohmann::json{{"kind", content.kind == MarkupKind::markdown ? "markdown" : "plaintext"},
                     {"value", content.value}};
}

template <>
Decoded<MarkupContent> decode<MarkupContent>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto kind = r.required<std::string>("kind");
  auto value = r.required<std::string>("value");
  if (!r.ok()) return std::unexpected(r.error());
  // Checked after both reads, so a missing value is reported before a bad kind; a kind of "html"
  // fails with the path "kind".
  if (*kind != "markdown" && *kind != "plaintext") {
    return std::unexpected(make_decode_error("kind", "expected \"markdown\" or \"plaintext\""));
  }
  return MarkupContent{*kind == "markdown" ? MarkupKind::markdown : MarkupKind::plaintext, std::move(*value)};
}

}  // namespace trovik::lsp
