/*
 * Converts a Range to and from JSON. Both positions are required, so a missing end character fails
 * with the path "end.character".
 */
#include "lsp/protocol/range.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const Range& range) {
  j = nlohmann::json{{"start", range.start}, {"end", range.end}};
}

template <>
Decoded<Range> decode<Range>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto start = r.required<Position>("start");
  auto end = r.required<Position>("end");
  if (!r.ok()) return std::unexpected(r.error());
  return Range{*start, *end};
}

}  // namespace trovik::lsp
