// trovik-lsp: the WGSL language server. Speaks LSP on standard input and
// output; every log line goes to standard error.

#include <cstdio>
#include <cstdlib>

#include "lsp/capabilities.h"
#include "lsp/log_targets.h"
#include "lsp/logger/logger.h"
#include "lsp/path_text.h"
#include "lsp/server.h"
#include "lsp/transport/handshake.h"
#include "lsp/transport/transport.h"
#include "platform/platform.h"

namespace {

// Ends the process at once, without joining the transport's threads (the
// reader may be blocked on standard input).
[[noreturn]] void fail() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int, char** argv) {
    using namespace trovik::lsp;
    trovik::platform::restart_with_huge_pages(argv);
    trovik::platform::tune_allocator();
    install_logger();
    log_info(kLogTargetMain, "trovik LSP server starting...");

    Transport transport = start_stdio_transport();
    // The capabilities name the position encoding, which depends on what the
    // client offers.
    InitializeParams params;
    auto handshake = initialize_handshake(transport.connection, [&](const nlohmann::json& json) {
        params = decode_initialize_params(json);
        return server_capabilities_json(choose_position_encoding(params.position_encodings));
    });
    if (!handshake) {
        log_error(kLogTargetMain, "Failed to initialize: {}", handshake.error().message);
        fail();
    }

    auto served = run_server(transport.connection, std::move(params));
    if (!served) {
        log_error(kLogTargetMain, "Server error: {}", served.error().message);
        fail();
    }

    // Release both ends first: the writer ends only when no sender is left.
    transport.connection.close();
    auto joined = transport.threads.join();
    if (!joined) {
        // A message that could not be read ended the input: a failure.
        log_error(kLogTargetMain, "Transport error: {}", to_valid_utf8(joined.error().message));
        return 1;
    }
    return 0;
}
