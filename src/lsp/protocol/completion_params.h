#pragma once

// The params of the "textDocument/completion" request: a document position
// and how the completion was triggered.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_position_params.h"

namespace trovik::lsp {

struct CompletionContext {
  std::int32_t trigger_kind = 1;  // 1 invoked, 2 trigger character, 3 incomplete list
  std::optional<std::string> trigger_character = std::nullopt;
};

struct CompletionParams {
  TextDocumentIdentifier text_document;
  Position position;
  std::optional<CompletionContext> context = std::nullopt;
};

template <>
Decoded<CompletionContext> decode<CompletionContext>(const nlohmann::json& json);

void to_json(nlohmann::json& j, const CompletionParams& params);
template <>
Decoded<CompletionParams> decode<CompletionParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
