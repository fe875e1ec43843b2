#pragma once

// A range in a text document: from `start` up to (not including) `end`.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/position.h"

namespace trovik::lsp {

struct Range {
  Position start;
  Position end;

  friend bool operator==(const Range&, const Range&) = default;
};

void to_json(nlohmann::json& j, const Range& range);
template <>
Decoded<Range> decode<Range>(const nlohmann::json& json);

}  // namespace trovik::lsp
