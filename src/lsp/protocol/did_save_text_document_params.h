/*
 * Holds the didSave payload, naming the saved document and optionally carrying its text.
 */
#pragma once

// The params of the "textDocument/didSave" notification.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct DidSaveTextDocumentParams {
  TextDocumentIdentifier text_document;
  // This is empty when the client did not send "text".
  std::optional<std::string> text = std::nullopt;
};

void to_json(nlohmann::json& j, const DidSaveTextDocumentParams& params);
template <>
Decoded<DidSaveTextDocumentParams> decode<DidSaveTextDocumentParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
