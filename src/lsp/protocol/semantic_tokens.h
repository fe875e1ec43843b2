#pragma once

// The result of a semantic tokens request: five numbers per token.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct SemanticTokens {
  std::optional<std::string> result_id = std::nullopt;  // left out of the JSON when absent
  std::vector<std::uint32_t> data;

  friend bool operator==(const SemanticTokens&, const SemanticTokens&) = default;
};

void to_json(nlohmann::json& j, const SemanticTokens& tokens);
template <>
Decoded<SemanticTokens> decode<SemanticTokens>(const nlohmann::json& json);

}  // namespace trovik::lsp
