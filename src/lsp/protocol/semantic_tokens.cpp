/*
 * Converts SemanticTokens to and from JSON. resultId is optional and written only when set. data
 * is required, and each entry must be an unsigned 32-bit integer; a bad entry fails with a path
 * such as "data[4]".
 */
#include "lsp/protocol/semantic_tokens.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const SemanticTokens& tokens) {
  j = nlohmann::json::object();
  json_fields::put_optional(j, "resultId", tokens.result_id);
  j["data"] = tokens.data;
}

template <>
Decoded<SemanticTokens> decode<SemanticTokens>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto result_id = r.optional<std::string>("resultId");
  auto data = r.required<std::vector<std::uint32_t>>("data");
  if (!r.ok()) return std::unexpected(r.error());
  return SemanticTokens{std::move(result_id), std::move(*data)};
}

}  // namespace trovik::lsp
