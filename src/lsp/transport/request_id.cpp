/*
 * Converts a request id to JSON, an integer as a number and a string as a quoted string.
 */
#include "lsp/transport/request_id.h"

namespace trovik::lsp {

nlohmann::json request_id_to_json(const RequestId& id) {
  if (const auto* number = std::get_if<std::int64_t>(&id)) return *number;
  return std::get<std::string>(id);
}

std::string request_id_to_string(const RequestId& id) { return request_id_to_json(id).dump(); }

}  // namespace trovik::lsp
