/*
 * Converts a Position to and from JSON. Both members are required and must be unsigned 32-bit
 * integers, so a line of -1 fails with the path "line".
 */
#include "lsp/protocol/position.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const Position& position) {
  j = nlohmann::json{{"line", position.line}, {"character", position.character}};
}

template <>
Decoded<Position> decode<Position>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto line = r.required<std::uint32_t>("line");
  auto character = r.required<std::uint32_t>("character");
  if (!r.ok()) return std::unexpected(r.error());
  return Position{*line, *character};
}

}  // namespace trovik::lsp
