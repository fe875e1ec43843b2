/*
 * Converts the client's name and optional version between the record and its JSON object, with
 * "name" required on decode and "version" optional both ways.
 */
#include "lsp/protocol/client_info.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const ClientInfo& info) {
  j = nlohmann::json{{"name", info.name}};
  json_fields::put_optional(j, "version", info.version);
}

template <>
Decoded<ClientInfo> decode<ClientInfo>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  // Both members are read before ok() is checked, so `*name` is only dereferenced once the reader
  // reports no error.
  auto name = r.required<std::string>("name");
  auto version = r.optional<std::string>("version");
  if (!r.ok()) return std::unexpected(r.error());
  return ClientInfo{std::move(*name), std::move(version)};
}

}  // namespace trovik::lsp
