#pragma once

// An edit of a document: replace a range with new text.

#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/range.h"

namespace trovik::lsp {

struct TextEdit {
  Range range;
  std::string new_text;

  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

void to_json(nlohmann::json& j, const TextEdit& edit);
template <>
Decoded<TextEdit> decode<TextEdit>(const nlohmann::json& json);

}  // namespace trovik::lsp
