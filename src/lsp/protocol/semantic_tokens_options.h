#pragma once

// The semantic tokens part of the server's capabilities.

#include <optional>

#include <nlohmann/json.hpp>

#include "lsp/protocol/semantic_tokens_legend.h"

namespace trovik::lsp {

struct SemanticTokensOptions {
  SemanticTokensLegend legend;
  std::optional<bool> range = std::nullopt;
  std::optional<bool> full = std::nullopt;  // whole-document tokens
};

void to_json(nlohmann::json& j, const SemanticTokensOptions& options);

}  // namespace trovik::lsp
