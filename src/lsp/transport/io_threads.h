#pragma once

// The threads of a running transport: the reader (input stream to the incoming
// channel), the writer (outgoing channel to the output stream) and the thread
// that disposes of written messages.

#include <expected>
#include <memory>
#include <optional>
#include <thread>

#include "lsp/transport/io_error.h"

namespace trovik::lsp {

class IoThreads {
 public:
  struct Outcome;  // what each thread ended with; shared with the threads

  IoThreads() = default;
  IoThreads(std::thread reader, std::thread writer, std::thread disposer,
            std::shared_ptr<Outcome> outcome);
  IoThreads(IoThreads&&) noexcept = default;
  IoThreads& operator=(IoThreads&&) noexcept;
  IoThreads(const IoThreads&) = delete;
  IoThreads& operator=(const IoThreads&) = delete;
  // Threads that were not joined are detached (a process that ends at once
  // after a failure does not wait for a reader blocked on its input).
  ~IoThreads();

  // Waits for all three threads. Gives the I/O error that the reader or the
  // writer ended with (the reader's first), or success. The writer ends only
  // once every sending end of the outgoing channel is gone, so release the
  // connection first.
  std::expected<void, IoError> join();

 private:
  std::thread reader_;
  std::thread writer_;
  std::thread disposer_;
  std::shared_ptr<Outcome> outcome_;
};

}  // namespace trovik::lsp
