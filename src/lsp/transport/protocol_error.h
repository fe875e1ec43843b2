#pragma once

// A failure of the initialize handshake or of the shutdown handling, as the
// text that is logged.

#include <string>

namespace trovik::lsp {

struct ProtocolError {
  std::string message;
};

}  // namespace trovik::lsp
