#pragma once

// A document and a position in it: the params of the hover and definition
// requests.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/position.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct TextDocumentPositionParams {
  TextDocumentIdentifier text_document;
  Position position;
};

using HoverParams = TextDocumentPositionParams;
using GotoDefinitionParams = TextDocumentPositionParams;

void to_json(nlohmann::json& j, const TextDocumentPositionParams& params);
template <>
Decoded<TextDocumentPositionParams> decode<TextDocumentPositionParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
