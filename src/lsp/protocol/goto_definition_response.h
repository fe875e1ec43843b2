#pragma once

// The result of a definition request: one location or a list of them. An
// absent result is sent as null by the caller.

#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/location.h"

namespace trovik::lsp {

using GotoDefinitionResponse = std::variant<Location, std::vector<Location>>;

void to_json(nlohmann::json& j, const GotoDefinitionResponse& response);

}  // namespace trovik::lsp
