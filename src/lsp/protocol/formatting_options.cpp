/*
 * Converts formatting options: tabSize and insertSpaces are required, and three known booleans are
 * optional. After the known members are read, every member of the object is checked, including the
 * known ones. Any value that is not a boolean, an integer, a string or null is rejected. Extra
 * members that pass this check are not kept in the result.
 */
#include "lsp/protocol/formatting_options.h"

#include <string_view>

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const FormattingOptions& options) {
  j = nlohmann::json{{"tabSize", options.tab_size}, {"insertSpaces", options.insert_spaces}};
  json_fields::put_optional(j, "trimTrailingWhitespace", options.trim_trailing_whitespace);
  json_fields::put_optional(j, "insertFinalNewline", options.insert_final_newline);
  json_fields::put_optional(j, "trimFinalNewlines", options.trim_final_newlines);
}

template <>
Decoded<FormattingOptions> decode<FormattingOptions>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto tab_size = r.required<std::uint32_t>("tabSize");
  auto insert_spaces = r.required<bool>("insertSpaces");
  auto trim_trailing = r.optional<bool>("trimTrailingWhitespace");
  auto final_newline = r.optional<bool>("insertFinalNewline");
  auto trim_final = r.optional<bool>("trimFinalNewlines");
  if (!r.ok()) return std::unexpected(r.error());
  // Further options are allowed, each a boolean, an integer or a string.
  for (const auto& [key, value] : json.items()) {
    // null also passes, matching the reader's treatment of absent optionals; a float such as 2.5
    // or any array or object fails.
    if (!value.is_boolean() && !value.is_number_integer() && !value.is_string() && !value.is_null()) {
      // The member's key becomes the error path: {"x": [1]} fails with "x: expected a boolean, an
      // integer or a string".
      return std::unexpected(make_decode_error(key, "expected a boolean, an integer or a string"));
    }
  }
  return FormattingOptions{*tab_size, *insert_spaces, trim_trailing, final_newline, trim_final};
}

}  // namespace trovik::lsp
