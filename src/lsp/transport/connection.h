#pragma once

// The two ends that the message loop holds: a sending end for outgoing
// messages and a receiving end for incoming ones.

#include "lsp/transport/channel.h"
#include "lsp/transport/message.h"

namespace trovik::lsp {

struct Connection {
  Sender<Message> sender;
  Receiver<Message> receiver;

  // Releases both ends, so that the writer finds no sender left, writes what
  // is still queued and finishes.
  void close() {
    sender.close();
    receiver.close();
  }
};

// Two connections joined back to back, without threads or streams: what one
// sends, the other receives. For tests and in-process clients.
struct MemoryConnection {
  Connection server;
  Connection client;
};

MemoryConnection make_memory_connection();

}  // namespace trovik::lsp
