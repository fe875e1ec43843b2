#pragma once

// The initialize handshake: wait for the client's initialize request, answer
// it with the server's capabilities, wait for the initialized notification.

#include <expected>

#include <nlohmann/json.hpp>

#include "lsp/transport/connection.h"
#include "lsp/transport/protocol_error.h"

namespace trovik::lsp {

// Runs the handshake on `connection` with the capability record as JSON.
// Other requests before "initialize" get the error response -32002
// "expected initialize request, got {}"; other notifications before it are
// dropped. Gives the params of the initialize request, or one of the errors
// "disconnected channel", "expected initialize request, got {}" (an "exit"
// notification or a response before "initialize") and
// "expected initialized notification, got: {}".
std::expected<nlohmann::json, ProtocolError> initialize_handshake(Connection& connection,
                                                                  const nlohmann::json& capabilities);

}  // namespace trovik::lsp
