#pragma once

#include <cstdint>

namespace trovik::lsp {

// The severity of a diagnostic, with its number in the protocol.
enum class DiagnosticSeverity : std::uint8_t {
  error = 1,
  warning = 2,
  information = 3,
  hint = 4,
};

}  // namespace trovik::lsp
