#pragma once

// One JSON-RPC message of the base protocol and its JSON form.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "lsp/transport/notification.h"
#include "lsp/transport/request.h"
#include "lsp/transport/response.h"

namespace trovik::lsp {

using Message = std::variant<Request, Notification, Response>;

// The JSON form with "jsonrpc": "2.0"; null params are left out.
nlohmann::json message_to_json(const Message& message);

// Reads a JSON value as a message. A value with "method" and "id" is a
// request, with "method" alone a notification, with "id" and "result" or
// "error" a response. The error text names what is wrong.
std::expected<Message, std::string> message_from_json(nlohmann::json json);

// A debug rendering for error texts and logs, such as
// Request { id: 1, method: "shutdown", params: null }.
std::string debug_string(const Message& message);

// True for a notification with the given method.
bool is_notification(const Message& message, std::string_view method);

}  // namespace trovik::lsp
