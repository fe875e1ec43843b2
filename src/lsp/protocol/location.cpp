/*
 * Converts a Location to and from JSON. Both uri and range are required, and a bad one fails with
 * a nested path such as "range.start.line".
 */
#include "lsp/protocol/location.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const Location& location) {
  j = nlohmann::json{{"uri", location.uri}, {"range", location.range}};
}

template <>
Decoded<Location> decode<Location>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  auto range = r.required<Range>("range");
  if (!r.ok()) return std::unexpected(r.error());
  return Location{std::move(*uri), *range};
}

}  // namespace trovik::lsp
