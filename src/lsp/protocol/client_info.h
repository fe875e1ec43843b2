#pragma once

// The client's name and version from its initialize params.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct ClientInfo {
  std::string name;
  std::optional<std::string> version = std::nullopt;
};

void to_json(nlohmann::json& j, const ClientInfo& info);
template <>
Decoded<ClientInfo> decode<ClientInfo>(const nlohmann::json& json);

}  // namespace trovik::lsp
