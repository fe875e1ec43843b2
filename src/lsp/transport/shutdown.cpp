/*
 * Handles the shutdown request by answering it, then waiting a bounded time for the exit
 * notification and turning any other outcome into a protocol error.
 */
#include "lsp/transport/shutdown.h"

#include "lsp/transport/channel.h"

namespace trovik::lsp {

std::expected<bool, ProtocolError> handle_shutdown(Connection& connection, const Request& request,
                                                   std::chrono::milliseconds exit_wait) {
  if (request.method != "shutdown") return false;
  (void)connection.sender.send(make_result_response(request.id, nullptr));

  // The very next message must be exit; any message that comes in between, even a request, ends
  // the wait as an error.
  auto message = connection.receiver.recv_for(exit_wait);
  if (!message) {
    if (message.error() == RecvTimeoutError::timeout) {
      return std::unexpected(ProtocolError{"timed out waiting for exit notification"});
    }
    return std::unexpected(ProtocolError{"channel disconnected waiting for exit notification"});
  }
  if (is_notification(*message, "exit")) return true;
  return std::unexpected(ProtocolError{"unexpected message during shutdown: " + debug_string(*message)});
}

}  // namespace trovik::lsp
