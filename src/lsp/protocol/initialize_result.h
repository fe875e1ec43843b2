#pragma once

// The result of the initialize request: the server's capabilities and nothing
// else.

#include <nlohmann/json.hpp>

#include "lsp/protocol/server_capabilities.h"

namespace trovik::lsp {

struct InitializeResult {
  ServerCapabilities capabilities;
};

void to_json(nlohmann::json& j, const InitializeResult& result);

}  // namespace trovik::lsp
