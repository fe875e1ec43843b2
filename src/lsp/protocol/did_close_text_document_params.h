/*
 * Holds the didClose payload, which names the document by its identifier and carries no text or
 * version.
 */
#pragma once

// The params of the "textDocument/didClose" notification.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct DidCloseTextDocumentParams {
  TextDocumentIdentifier text_document;
};

void to_json(nlohmann::json& j, const DidCloseTextDocumentParams& params);
template <>
Decoded<DidCloseTextDocumentParams> decode<DidCloseTextDocumentParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
