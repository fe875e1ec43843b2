#pragma once

// What the server announces in the initialize handshake. Only the members set
// appear in the JSON; the rest are left out.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/completion_options.h"
#include "lsp/protocol/semantic_tokens_options.h"
#include "lsp/protocol/text_document_sync_kind.h"

namespace trovik::lsp {

struct ServerCapabilities {
  std::optional<std::string> position_encoding = std::nullopt;  // "utf-8", "utf-16" or "utf-32"
  std::optional<TextDocumentSyncKind> text_document_sync = std::nullopt;  // written as a bare number
  std::optional<bool> hover_provider = std::nullopt;
  std::optional<CompletionOptions> completion_provider = std::nullopt;
  std::optional<bool> definition_provider = std::nullopt;
  std::optional<bool> document_symbol_provider = std::nullopt;
  std::optional<bool> document_formatting_provider = std::nullopt;
  std::optional<bool> folding_range_provider = std::nullopt;
  std::optional<SemanticTokensOptions> semantic_tokens_provider = std::nullopt;
};

void to_json(nlohmann::json& j, const ServerCapabilities& capabilities);

}  // namespace trovik::lsp
