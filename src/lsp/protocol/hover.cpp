/*
 * Converts a hover result to and from JSON; the markup contents are required and the range is
 * optional.
 */
#include "lsp/protocol/hover.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const Hover& hover) {
  j = nlohmann::json{{"contents", hover.contents}};
  json_fields::put_optional(j, "range", hover.range);
}

template <>
Decoded<Hover> decode<Hover>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto contents = r.required<MarkupContent>("contents");
  // The range is optional, so a hover without one decodes with an empty range.
  auto range = r.optional<Range>("range");
  if (!r.ok()) return std::unexpected(r.error());
  return Hover{std::move(*contents), range};
}

}  // namespace trovik::lsp
