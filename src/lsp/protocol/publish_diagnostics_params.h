#pragma once

// The params of the "textDocument/publishDiagnostics" notification.

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/diagnostic.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct PublishDiagnosticsParams {
  Uri uri;
  std::vector<Diagnostic> diagnostics;  // sent also when empty
  std::optional<std::int32_t> version = std::nullopt;  // left out of the JSON when absent
};

void to_json(nlohmann::json& j, const PublishDiagnosticsParams& params);
template <>
Decoded<PublishDiagnosticsParams> decode<PublishDiagnosticsParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
