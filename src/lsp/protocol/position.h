#pragma once

// A position in a text document: a 0-based line and a character offset in it.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

void to_json(nlohmann::json& j, const Position& position);
template <>
Decoded<Position> decode<Position>(const nlohmann::json& json);

}  // namespace trovik::lsp
