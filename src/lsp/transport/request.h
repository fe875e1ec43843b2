#pragma once

// A JSON-RPC request: a call that expects a response with the same id.

#include <string>

#include <nlohmann/json.hpp>

#include "lsp/transport/request_id.h"

namespace trovik::lsp {

struct Request {
  RequestId id;
  std::string method;
  nlohmann::json params;  // null when the message had no params
};

}  // namespace trovik::lsp
