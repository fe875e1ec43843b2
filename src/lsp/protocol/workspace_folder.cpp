/*
 * Converts a WorkspaceFolder to and from JSON with the fields "uri" and "name"; decoding requires
 * both and gives the reader's error when it reports one.
 */
#include "lsp/protocol/workspace_folder.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const WorkspaceFolder& folder) {
  j = nlohmann::json{{"uri", folder.uri}, {"name", folder.name}};
}

template <>
Decoded<WorkspaceFolder> decode<WorkspaceFolder>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  auto name = r.required<std::string>("name");
  if (!r.ok()) return std::unexpected(r.error());
  return WorkspaceFolder{std::move(*uri), std::move(*name)};
}

}  // namespace trovik::lsp
