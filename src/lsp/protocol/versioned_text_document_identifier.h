#pragma once

// Names a text document by its URI and the version of its content.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct VersionedTextDocumentIdentifier {
  Uri uri;
  std::int32_t version = 0;
};

void to_json(nlohmann::json& j, const VersionedTextDocumentIdentifier& id);
template <>
Decoded<VersionedTextDocumentIdentifier> decode<VersionedTextDocumentIdentifier>(
    const nlohmann::json& json);

}  // namespace trovik::lsp
