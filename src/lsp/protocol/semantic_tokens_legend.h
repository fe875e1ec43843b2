#pragma once

// The names behind the token type and modifier numbers of semantic tokens.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct SemanticTokensLegend {
  std::vector<std::string> token_types;
  std::vector<std::string> token_modifiers;

  friend bool operator==(const SemanticTokensLegend&, const SemanticTokensLegend&) = default;
};

void to_json(nlohmann::json& j, const SemanticTokensLegend& legend);
template <>
Decoded<SemanticTokensLegend> decode<SemanticTokensLegend>(const nlohmann::json& json);

}  // namespace trovik::lsp
