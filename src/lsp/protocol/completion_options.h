#pragma once

// The completion part of the server's capabilities.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

struct CompletionOptions {
  std::optional<std::vector<std::string>> trigger_characters = std::nullopt;
  std::optional<bool> resolve_provider = std::nullopt;
};

void to_json(nlohmann::json& j, const CompletionOptions& options);

}  // namespace trovik::lsp
