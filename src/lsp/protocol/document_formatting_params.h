/*
 * Holds the formatting request's payload: which document to format and the options to format it
 * with.
 */
#pragma once

// The params of the "textDocument/formatting" request.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/formatting_options.h"
#include "lsp/protocol/text_document_identifier.h"

namespace trovik::lsp {

struct DocumentFormattingParams {
  TextDocumentIdentifier text_document;
  // Copied by value from the decoded options in the .cpp.
  FormattingOptions options;
};

void to_json(nlohmann::json& j, const DocumentFormattingParams& params);
template <>
Decoded<DocumentFormattingParams> decode<DocumentFormattingParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
