#pragma once

// A JSON-RPC response: either a result or an error for the request with the
// same id.

#include <optional>

#include <nlohmann/json.hpp>

#include "lsp/transport/request_id.h"
#include "lsp/transport/response_error.h"

namespace trovik::lsp {

struct Response {
  std::optional<RequestId> id;  // null only in answers to unreadable requests
  nlohmann::json result;        // used when `error` is absent; may be null
  std::optional<ResponseError> error;
};

// A successful response; `result` may be null.
Response make_result_response(RequestId id, nlohmann::json result);

// An error response without data.
Response make_error_response(RequestId id, std::int32_t code, std::string message);

}  // namespace trovik::lsp
