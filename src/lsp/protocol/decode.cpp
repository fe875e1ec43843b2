#include "lsp/protocol/decode.h"

#include <utility>

namespace trovik::lsp {

// Builds the message from the path and the problem, using the bare description when the path is
// empty.
DecodeError make_decode_error(std::string path, std::string what) {
  // For example, ("severity", "expected a number from 1 to 4") gives "severity: expected a number
  // from 1 to 4".
  std::string message = path.empty() ? what : path + ": " + what;
  return DecodeError{std::move(message), std::move(path), std::move(what)};
}

}  // namespace trovik::lsp
