/*
 * Holds the didOpen payload: the opened document as a complete item, not just an identifier.
 */
#pragma once

// The params of the "textDocument/didOpen" notification.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_item.h"

namespace trovik::lsp {

struct DidOpenTextDocumentParams {
  TextDocumentItem text_document;
};

void to_json(nlohmann::json& j, const DidOpenTextDocumentParams& params);
template <>
Decoded<DidOpenTextDocumentParams> decode<DidOpenTextDocumentParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
