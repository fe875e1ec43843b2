#pragma once

// The result of a hover request.

#include <optional>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/markup_content.h"
#include "lsp/protocol/range.h"

namespace trovik::lsp {

struct Hover {
  MarkupContent contents;
  std::optional<Range> range = std::nullopt;  // left out of the JSON when absent

  friend bool operator==(const Hover&, const Hover&) = default;
};

void to_json(nlohmann::json& j, const Hover& hover);
template <>
Decoded<Hover> decode<Hover>(const nlohmann::json& json);

}  // namespace trovik::lsp
