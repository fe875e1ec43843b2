#pragma once

// A diagnostic shown in the editor: a message on a range of the document.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/diagnostic_severity.h"
#include "lsp/protocol/range.h"

namespace trovik::lsp {

struct Diagnostic {
  Range range;
  std::optional<DiagnosticSeverity> severity = std::nullopt;
  std::optional<std::string> source = std::nullopt;
  std::string message;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

void to_json(nlohmann::json& j, const Diagnostic& diagnostic);
template <>
Decoded<Diagnostic> decode<Diagnostic>(const nlohmann::json& json);

}  // namespace trovik::lsp
