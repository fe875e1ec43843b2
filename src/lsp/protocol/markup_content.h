#pragma once

// Text for the editor to show, as plain text or Markdown.

#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

enum class MarkupKind { plaintext, markdown };

struct MarkupContent {
  MarkupKind kind = MarkupKind::markdown;
  std::string value;

  friend bool operator==(const MarkupContent&, const MarkupContent&) = default;
};

void to_json(nlohmann::json& j, const MarkupContent& content);
template <>
Decoded<MarkupContent> decode<MarkupContent>(const nlohmann::json& json);

}  // namespace trovik::lsp
