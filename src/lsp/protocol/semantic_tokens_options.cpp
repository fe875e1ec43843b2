/*
 * Writes the semantic tokens options: the legend always, and range and full only when set.
 */
#include "lsp/protocol/semantic_tokens_options.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const SemanticTokensOptions& options) {
  j = nlohmann::json{{"legend", options.legend}};
  json_fields::put_optional(j, "range", options.range);
  json_fields::put_optional(j, "full", options.full);
}

}  // namespace trovik::lsp
