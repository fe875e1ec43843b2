/*
 * Writes the result as one capabilities member, leaving unset capabilities out.
 */
#include "lsp/protocol/initialize_result.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const InitializeResult& result) {
  j = nlohmann::json{{"capabilities", result.capabilities}};
}

}  // namespace trovik::lsp
