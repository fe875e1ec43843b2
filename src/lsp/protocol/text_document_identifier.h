#pragma once

// Names a text document by its URI.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct TextDocumentIdentifier {
  Uri uri;
};

void to_json(nlohmann::json& j, const TextDocumentIdentifier& id);
template <>
Decoded<TextDocumentIdentifier> decode<TextDocumentIdentifier>(const nlohmann::json& json);

}  // namespace trovik::lsp
