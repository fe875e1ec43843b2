/*
 * Builds an in-memory pair of connections from two channels, crossed so that each side's sender
 * feeds the other side's receiver.
 */
#include "lsp/transport/connection.h"

namespace trovik::lsp {

MemoryConnection make_memory_connection() {
  auto [to_client, client_inbox] = make_channel<Message>();
  auto [to_server, server_inbox] = make_channel<Message>();
  return MemoryConnection{
      Connection{std::move(to_client), std::move(server_inbox)},
      Connection{std::move(to_server), std::move(client_inbox)},
  };
}

}  // namespace trovik::lsp
