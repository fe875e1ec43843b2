#pragma once

#include <cstdint>

namespace trovik::lsp {

// How the client sends document changes, with its number in the protocol.
enum class TextDocumentSyncKind : std::uint8_t {
  none = 0,
  full = 1,
  incremental = 2,
};

}  // namespace trovik::lsp
