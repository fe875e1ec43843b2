/*
 * Holds the documentSymbol request payload, which names the document by its identifier alone.
 */
#pragma once

// The params of the "textDocument/documentSymbol" request.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct DocumentSymbolParams {
  TextDocumentIdentifier text_document;
};

void to_json(nlohmann::json& j, const DocumentSymbolParams& params);
template <>
Decoded<DocumentSymbolParams> decode<DocumentSymbolParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
