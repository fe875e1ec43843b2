/*
 * Writes the server's completion capability as a JSON object whose two members are both optional.
 */
#include "lsp/protocol/completion_options.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const CompletionOptions& options) {
  // Starting from an empty object makes options with nothing set serialize as {} rather than null.
  j = nlohmann::json::object();
  json_fields::put_optional(j, "triggerCharacters", options.trigger_characters);
  json_fields::put_optional(j, "resolveProvider", options.resolve_provider);
}

}  // namespace trovik::lsp
