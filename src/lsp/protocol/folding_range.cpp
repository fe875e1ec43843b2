/*
 * Converts a folding range to and from JSON; the two line numbers are required and the character
 * columns, kind and collapsed text are optional.
 */
#include "lsp/protocol/folding_range.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const FoldingRange& range) {
  j = nlohmann::json{{"startLine", range.start_line}};
  json_fields::put_optional(j, "startCharacter", range.start_character);
  j["endLine"] = range.end_line;
  json_fields::put_optional(j, "endCharacter", range.end_character);
  // kind is a plain string, such as one of the folding_range_kind constants.
  json_fields::put_optional(j, "kind", range.kind);
  json_fields::put_optional(j, "collapsedText", range.collapsed_text);
}

template <>
Decoded<FoldingRange> decode<FoldingRange>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // The optional members are written straight into this range while reading, but the required
  // lines are held back until the reader reports success.
  FoldingRange range;
  auto start = r.required<std::uint32_t>("startLine");
  range.start_character = r.optional<std::uint32_t>("startCharacter");
  auto end = r.required<std::uint32_t>("endLine");
  range.end_character = r.optional<std::uint32_t>("endCharacter");
  range.kind = r.optional<std::string>("kind");
  range.collapsed_text = r.optional<std::string>("collapsedText");
  if (!r.ok()) return std::unexpected(r.error());
  // Dereferenced only here, after ok(), since a failed required read leaves nothing to
  // dereference.
  range.start_line = *start;
  range.end_line = *end;
  return range;
}

}  // namespace trovik::lsp
