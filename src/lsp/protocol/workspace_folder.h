#pragma once

// A workspace folder that the client names in its initialize params.

#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct WorkspaceFolder {
  Uri uri;
  std::string name;
};

void to_json(nlohmann::json& j, const WorkspaceFolder& folder);
template <>
Decoded<WorkspaceFolder> decode<WorkspaceFolder>(const nlohmann::json& json);

}  // namespace trovik::lsp
