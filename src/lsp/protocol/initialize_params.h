#pragma once

// The params of the "initialize" request. "capabilities" is required; every
// other member may be absent or null, and when present must have its type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/client_info.h"
#include "lsp/protocol/decode.h"
#include "lsp/protocol/uri.h"
#include "lsp/protocol/workspace_folder.h"

namespace trovik::lsp {

struct InitializeParams {
  std::optional<std::int32_t> process_id = std::nullopt;
  std::optional<ClientInfo> client_info = std::nullopt;
  std::optional<std::string> locale = std::nullopt;
  std::optional<std::string> root_path = std::nullopt;
  std::optional<Uri> root_uri = std::nullopt;
  std::optional<nlohmann::json> initialization_options = std::nullopt;
  nlohmann::json capabilities = nlohmann::json::object();  // the client's capabilities, kept as sent
  std::optional<std::string> trace = std::nullopt;  // "off", "messages" or "verbose"
  std::optional<std::vector<WorkspaceFolder>> workspace_folders = std::nullopt;
  // capabilities.general.positionEncodings, in the client's order of preference.
  std::vector<std::string> position_encodings = {};
};

// The position encodings the client offers: the strings of
// capabilities.general.positionEncodings; entries of other types, and a
// member that is missing or not an array, give nothing.
std::vector<std::string> client_position_encodings(const nlohmann::json& capabilities);

void to_json(nlohmann::json& j, const InitializeParams& params);
template <>
Decoded<InitializeParams> decode<InitializeParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
