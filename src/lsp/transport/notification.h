#pragma once

// A JSON-RPC notification: a message without id that gets no response.

#include <string>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

struct Notification {
  std::string method;
  nlohmann::json params;  // null when the message had no params
};

}  // namespace trovik::lsp
