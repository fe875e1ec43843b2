/*
 * Starts three threads joined by channels. The reader parses framed messages from the input stream
 * into the incoming channel, the writer frames messages from the outgoing channel onto the output
 * stream, and the disposer takes each message once it has been written. The message loop gets the
 * incoming receiver and the outgoing sender as a Connection, and the reader and writer record
 * their I/O errors in a shared Outcome that IoThreads keeps.
 */
#include "lsp/transport/transport.h"

#include <iostream>
#include <memory>

#include "lsp/transport/framing.h"
#include "lsp/transport/io_threads_outcome.h"
#include "platform/platform.h"

namespace trovik::lsp {
namespace {

// Queue bounds: a client that sends faster than the server handles, or a
// client that does not read, makes the other side wait instead of letting the
// queues grow without limit.
constexpr std::size_t kIncomingCapacity = 16;
constexpr std::size_t kOutgoingCapacity = 16;
constexpr std::size_t kDisposalCapacity = 16;

void run_reader(std::istream& in, Sender<Message> incoming, IoThreads::Outcome& outcome) {
  while (true) {
    auto message = read_message(in);
    if (!message) {
      outcome.reader_error = message.error();
      return;
    }
    if (!*message) return;  // end of input
    // This is checked before the move, because the message is gone after sending, and an exit
    // notification must still stop the reader so that nothing after it is read.
    bool exit = is_notification(**message, "exit");
    if (!incoming.send(std::move(**message))) return;  // the loop has gone
    if (exit) return;
  }
}

void run_writer(std::ostream& out, Receiver<Message> outgoing, Sender<Message> written,
                IoThreads::Outcome& outcome) {
  while (auto message = outgoing.recv()) {
    if (auto result = write_message(out, *message); !result) {
      outcome.writer_error = result.error();
      return;
    }
    (void)written.send(std::move(*message));
  }
}

// Receives each written message and drops it, so that a message's memory is freed on this thread
// rather than on the writer's.
void run_disposer(Receiver<Message> written) {
  while (written.recv()) {
  }
}

}  // namespace

Transport start_stream_transport(std::istream& in, std::ostream& out) {
  // This is shared because the threads write into it by reference after this function returns, and
  // IoThreads holds the owning pointer.
  auto outcome = std::make_shared<IoThreads::Outcome>();
  auto [incoming_sender, incoming_receiver] = make_channel<Message>(kIncomingCapacity);
  auto [outgoing_sender, outgoing_receiver] = make_channel<Message>(kOutgoingCapacity);
  auto [written_sender, written_receiver] = make_channel<Message>(kDisposalCapacity);

  std::thread reader(run_reader, std::ref(in), std::move(incoming_sender), std::ref(*outcome));
  std::thread writer(run_writer, std::ref(out), std::move(outgoing_receiver), std::move(written_sender),
                     std::ref(*outcome));
  std::thread disposer(run_disposer, std::move(written_receiver));

  return Transport{
      Connection{std::move(outgoing_sender), std::move(incoming_receiver)},
      IoThreads(std::move(reader), std::move(writer), std::move(disposer), std::move(outcome)),
  };
}

Transport start_stdio_transport() {
  platform::set_binary_stdio();
  platform::ignore_broken_pipe();
  // Unties cin from cout, so that a read from standard input no longer flushes standard output
  // first.
  std::cin.tie(nullptr);
  return start_stream_transport(std::cin, std::cout);
}

}  // namespace trovik::lsp
