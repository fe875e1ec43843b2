/*
 * Holds the foldingRange request payload, naming the document by its identifier only.
 */
#pragma once

// The params of the "textDocument/foldingRange" request.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct FoldingRangeParams {
  TextDocumentIdentifier text_document;
};

void to_json(nlohmann::json& j, const FoldingRangeParams& params);
template <>
Decoded<FoldingRangeParams> decode<FoldingRangeParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
