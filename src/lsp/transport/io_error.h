#pragma once

// An input/output failure of the transport: unreadable framing, a body that is
// not a JSON-RPC message, or a stream that failed.

#include <string>

namespace trovik::lsp {

struct IoError {
  std::string message;
};

}  // namespace trovik::lsp
