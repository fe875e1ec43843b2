/*
 * Owns the reader, writer and disposer threads and the Outcome they share. The destructor and move
 * assignment detach threads that are still joinable instead of waiting. join waits for all three
 * and then reads the Outcome to report the first recorded error.
 */
#include "lsp/transport/io_threads.h"

#include "lsp/transport/io_threads_outcome.h"

namespace trovik::lsp {
namespace {

void detach_if_running(std::thread& thread) {
  // A joinable std::thread that is destroyed or overwritten calls std::terminate, so it is
  // detached first.
  if (thread.joinable()) thread.detach();
}

}  // namespace

IoThreads::IoThreads(std::thread reader, std::thread writer, std::thread disposer,
                     std::shared_ptr<Outcome> outcome)
    : reader_(std::move(reader)),
      writer_(std::move(writer)),
      disposer_(std::move(disposer)),
      outcome_(std::move(outcome)) {}

IoThreads& IoThreads::operator=(IoThreads&& other) noexcept {
  if (this != &other) {
    // The threads this object held are detached before the moved-in ones replace them.
    detach_if_running(reader_);
    detach_if_running(writer_);
    detach_if_running(disposer_);
    reader_ = std::move(other.reader_);
    writer_ = std::move(other.writer_);
    disposer_ = std::move(other.disposer_);
    outcome_ = std::move(other.outcome_);
  }
  return *this;
}

IoThreads::~IoThreads() {
  detach_if_running(reader_);
  detach_if_running(writer_);
  detach_if_running(disposer_);
}

std::expected<void, IoError> IoThreads::join() {
  for (std::thread* thread : {&reader_, &writer_, &disposer_}) {
    if (thread->joinable()) thread->join();
  }
  // A default-constructed object has no outcome and reports success.
  if (!outcome_) return {};
  // Only one error is reported: the reader's takes precedence over the writer's.
  if (outcome_->reader_error) return std::unexpected(*outcome_->reader_error);
  if (outcome_->writer_error) return std::unexpected(*outcome_->writer_error);
  return {};
}

}  // namespace trovik::lsp
