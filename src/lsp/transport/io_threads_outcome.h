#pragma once

// What the transport's threads ended with. Each thread writes only its own
// member, and only before it ends; IoThreads::join reads them after joining.

#include <optional>

#include "lsp/transport/io_error.h"
#include "lsp/transport/io_threads.h"

namespace trovik::lsp {

struct IoThreads::Outcome {
  std::optional<IoError> reader_error;
  std::optional<IoError> writer_error;
};

}  // namespace trovik::lsp
