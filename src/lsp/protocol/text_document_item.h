#pragma once

// A text document as the client opens it: URI, language, version and text.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct TextDocumentItem {
  Uri uri;
  std::string language_id;
  std::int32_t version = 0;
  std::string text;
};

void to_json(nlohmann::json& j, const TextDocumentItem& item);
template <>
Decoded<TextDocumentItem> decode<TextDocumentItem>(const nlohmann::json& json);

}  // namespace trovik::lsp
