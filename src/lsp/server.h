#pragma once
// The message loop: makes the workspace for the client's root, then takes one
// message at a time, answers requests with the editor features, feeds the
// document notifications into the workspace and publishes diagnostics.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/diagnostic.h"
#include "lsp/protocol/initialize_params.h"
#include "lsp/transport/connection.h"
#include "lsp/transport/message.h"
#include "lsp/transport/shutdown.h"
#include "lsp/workspace.h"

namespace trovik::lsp {

// Why the loop ended with an error, as the text that is logged.
struct ServerError {
    std::string message;
};

struct ServerOptions {
    // How long to wait for "exit" after a shutdown request.
    std::chrono::milliseconds exit_wait = kExitNotificationWait;
};

// Runs the loop until the incoming channel closes or the client shuts the
// server down. Errors: the shutdown handling's, or
// "sending on a disconnected channel" for a failed send.
std::expected<void, ServerError> run_server(Connection& connection, InitializeParams params,
                                            const ServerOptions& options = {});

// Sends "textDocument/publishDiagnostics" for `uri` with the diagnostics of
// a fresh pipeline run (an empty list too). A URI that is not RFC 3986
// syntax is published as "file:///unknown".
std::expected<void, ServerError> publish_diagnostics(const Sender<Message>& sender, const Workspace& workspace,
                                                     std::string_view uri);

// Sends "textDocument/publishDiagnostics" for `uri` with `diagnostics`, as
// publish_diagnostics does.
std::expected<void, ServerError> send_diagnostics(const Sender<Message>& sender, std::string_view uri,
                                                  std::vector<Diagnostic> diagnostics);

// The workspace root: a file:// rootUri as a path, else rootPath, else the
// current directory, else the empty path.
std::filesystem::path root_from_params(const InitializeParams& params);

// The initialize params as a record. Params that do not decode are logged
// as a warning; the record then holds whichever of rootUri and rootPath
// was usable and the position encodings offered, and nothing else.
InitializeParams decode_initialize_params(const nlohmann::json& params);

// A request of `method` with its params decoded; the request itself comes
// back unchanged when its method differs.
template <typename Params>
struct CastRequest {
    RequestId id;
    Decoded<Params> params;
};

template <typename Params>
std::expected<CastRequest<Params>, Request> cast_request(Request request, std::string_view method) {
    if (request.method != method) return std::unexpected(std::move(request));
    return CastRequest<Params>{.id = std::move(request.id), .params = decode<Params>(request.params)};
}

// The same for a notification: its params decoded, or the notification back.
template <typename Params>
std::expected<Decoded<Params>, Notification> cast_notification(Notification notification,
                                                                std::string_view method) {
    if (notification.method != method) return std::unexpected(std::move(notification));
    return decode<Params>(notification.params);
}

// The run of identifier bytes around byte `character` of line `line`;
// nothing when the line is missing, the cursor is at or past its end, or
// no identifier byte touches the cursor.
std::optional<std::string_view> word_at_position(std::string_view text, std::uint32_t line,
                                                 std::uint32_t character);

}  // namespace trovik::lsp
