/*
 * Runs the server side of the initialize handshake over a Connection. Messages are received until
 * an initialize request arrives: other requests get a ServerNotInitialized error response and the
 * wait goes on, other notifications are dropped, and an exit notification or a response ends it
 * with an error. The answer carries the capability record, and the very next message must be the
 * initialized notification. The params of initialize are given back.
 */
#include "lsp/transport/handshake.h"

#include <string>

#include "lsp/transport/channel.h"
#include "lsp/transport/response_error.h"

namespace trovik::lsp {

std::expected<nlohmann::json, ProtocolError> initialize_handshake(Connection& connection,
                                                                  const nlohmann::json& capabilities) {
  // The lambda holds capabilities by reference, which stays valid because the std::function is
  // used only during this call.
  return initialize_handshake(connection, [&](const nlohmann::json&) { return capabilities; });
}

std::expected<nlohmann::json, ProtocolError> initialize_handshake(
    Connection& connection, const std::function<nlohmann::json(const nlohmann::json& params)>& capabilities_for) {
  const ProtocolError disconnected{"disconnected channel"};
  std::optional<Request> initialize;
  while (!initialize) {
    auto message = connection.receiver.recv();
    if (!message) return std::unexpected(disconnected);
    if (auto* request = std::get_if<Request>(&*message)) {
      if (request->method == "initialize") {
        initialize = std::move(*request);
        break;
      }
      // A failed send means the writer has gone; the reader then ends too and
      // the next receive sees the close.
      (void)connection.sender.send(make_error_response(
          request->id, error_code::kServerNotInitialized, "expected initialize request, got " + debug_string(*message)));
      continue;
    }
    // An exit notification and any response fall through to the error below.
    if (std::holds_alternative<Notification>(*message) && !is_notification(*message, "exit")) continue;
    return std::unexpected(ProtocolError{"expected initialize request, got " + debug_string(*message)});
  }

  nlohmann::json result = {{"capabilities", capabilities_for(initialize->params)}};
  // A failed send of the answer ends the handshake as a disconnection.
  if (!connection.sender.send(make_result_response(initialize->id, std::move(result)))) {
    return std::unexpected(ProtocolError{std::string(kDisconnectedChannelMessage)});
  }

  auto message = connection.receiver.recv();
  if (!message) return std::unexpected(disconnected);
  // Anything else here, even another request, ends the handshake without an error response to the
  // client.
  if (!is_notification(*message, "initialized")) {
    return std::unexpected(ProtocolError{"expected initialized notification, got: " + debug_string(*message)});
  }
  return std::move(initialize->params);
}

}  // namespace trovik::lsp
