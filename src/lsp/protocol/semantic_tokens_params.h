/*
 * Holds the one document a semantic tokens request names, and declares its JSON writer and its
 * decode specialization.
 */
#pragma once

// The params of the "textDocument/semanticTokens/full" request.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct SemanticTokensParams {
  TextDocumentIdentifier text_document;
};

void to_json(nlohmann::json& j, const SemanticTokensParams& params);
template <>
Decoded<SemanticTokensParams> decode<SemanticTokensParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
