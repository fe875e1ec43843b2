#pragma once

// A location: a range inside the document at a URI.

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/range.h"
#include "lsp/protocol/uri.h"

namespace trovik::lsp {

struct Location {
  Uri uri;
  Range range;

  friend bool operator==(const Location&, const Location&) = default;
};

void to_json(nlohmann::json& j, const Location& location);
template <>
Decoded<Location> decode<Location>(const nlohmann::json& json);

}  // namespace trovik::lsp
