/*
 * Converts the semantic tokens legend to and from JSON. Both name lists are required arrays of
 * strings. Writing starts from empty arrays, so each key appears even when its list is empty.
 */
#include "lsp/protocol/semantic_tokens_legend.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const SemanticTokensLegend& legend) {
  j = nlohmann::json{{"tokenTypes", nlohmann::json::array()}, {"tokenModifiers", nlohmann::json::array()}};
  for (const auto& name : legend.token_types) j["tokenTypes"].push_back(name);
  for (const auto& name : legend.token_modifiers) j["tokenModifiers"].push_back(name);
}

template <>
Decoded<SemanticTokensLegend> decode<SemanticTokensLegend>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // A non-string name fails with a path such as "tokenTypes[1]".
  auto types = r.required<std::vector<std::string>>("tokenTypes");
  auto modifiers = r.required<std::vector<std::string>>("tokenModifiers");
  if (!r.ok()) return std::unexpected(r.error());
  return SemanticTokensLegend{std::move(*types), std::move(*modifiers)};
}

}  // namespace trovik::lsp
