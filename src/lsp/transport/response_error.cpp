/*
 * Writes a response error as a JSON object, adding data only when it is present.
 */
#include "lsp/transport/response_error.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const ResponseError& error) {
  j = nlohmann::json{{"code", error.code}, {"message", error.message}};
  if (error.data) j["data"] = *error.data;
}

}  // namespace trovik::lsp
