#pragma once

// The initialize handshake: wait for the client's initialize request, answer
// it with the server's capabilities, wait for the initialized notification.

#include <expected>
#include <functional>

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

// The same, with capabilities that depend on what the client offers:
// `capabilities_for` gets the initialize request's params and gives the
// capability record to answer with.
std::expected<nlohmann::json, ProtocolError> initialize_handshake(
    Connection& connection, const std::function<nlohmann::json(const nlohmann::json& params)>& capabilities_for);

}  // namespace trovik::lsp
