/*
 * Writes a definition result as either one location object or an array of locations, according to
 * which variant alternative is held.
 */
#include "lsp/protocol/goto_definition_response.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const GotoDefinitionResponse& response) {
  if (const auto* one = std::get_if<Location>(&response)) {
    j = *one;
  } else {
    // An empty list serializes as [].
    j = std::get<std::vector<Location>>(response);
  }
}

}  // namespace trovik::lsp
