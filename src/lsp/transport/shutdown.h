#pragma once

// The shutdown handling that every request passes before it is dispatched.

#include <chrono>
#include <expected>

#include "lsp/transport/connection.h"
#include "lsp/transport/protocol_error.h"
#include "lsp/transport/request.h"

namespace trovik::lsp {

// How long the server waits for the exit notification after a shutdown request.
inline constexpr std::chrono::milliseconds kExitNotificationWait = std::chrono::seconds(30);

// Offers `request` to the shutdown handling. For any method but "shutdown"
// gives false and does nothing. For "shutdown" it answers with a null result
// (a failed send is ignored), then waits up to `exit_wait` for the next
// message: the "exit" notification gives true (end the loop with success);
// otherwise the error "timed out waiting for exit notification",
// "channel disconnected waiting for exit notification" or
// "unexpected message during shutdown: {}".
std::expected<bool, ProtocolError> handle_shutdown(
    Connection& connection, const Request& request,
    std::chrono::milliseconds exit_wait = kExitNotificationWait);

}  // namespace trovik::lsp
