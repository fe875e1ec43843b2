/*
 * Converts the initialize request params to and from JSON. to_json always writes capabilities and
 * processId, and writes the other members only when they are set. decode reads every member
 * through one ObjectReader, so the first bad member ends the decode and names its path. It then
 * checks capabilities and trace, and derives position_encodings from the capabilities.
 */
#include "lsp/protocol/initialize_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const InitializeParams& params) {
  j = nlohmann::json{{"capabilities", params.capabilities}};
  // processId is written as null when absent instead of being left out like the other optional
  // members.
  j["processId"] = params.process_id ? nlohmann::json(*params.process_id) : nlohmann::json(nullptr);
  json_fields::put_optional(j, "clientInfo", params.client_info);
  json_fields::put_optional(j, "locale", params.locale);
  json_fields::put_optional(j, "rootPath", params.root_path);
  json_fields::put_optional(j, "rootUri", params.root_uri);
  json_fields::put_optional(j, "initializationOptions", params.initialization_options);
  json_fields::put_optional(j, "trace", params.trace);
  json_fields::put_optional(j, "workspaceFolders", params.workspace_folders);
}

template <>
Decoded<InitializeParams> decode<InitializeParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  InitializeParams params;
  params.process_id = r.optional<std::int32_t>("processId");
  params.client_info = r.optional<ClientInfo>("clientInfo");
  params.locale = r.optional<std::string>("locale");
  params.root_path = r.optional<std::string>("rootPath");
  params.root_uri = r.optional<Uri>("rootUri");
  params.initialization_options = r.optional<nlohmann::json>("initializationOptions");
  // Read as raw JSON and kept as sent; the only check made on it is whether it is an object.
  auto capabilities = r.required<nlohmann::json>("capabilities");
  params.trace = r.optional<std::string>("trace");
  params.workspace_folders = r.optional<std::vector<WorkspaceFolder>>("workspaceFolders");
  // Only the first failure is reported, in the order the members are read above.
  if (!r.ok()) return std::unexpected(r.error());
  if (!capabilities->is_object()) return std::unexpected(make_decode_error("capabilities", "expected an object"));
  if (params.trace && *params.trace != "off" && *params.trace != "messages" && *params.trace != "verbose") {
    return std::unexpected(make_decode_error("trace", "expected \"off\", \"messages\" or \"verbose\""));
  }
  // Taken before the move below, which leaves capabilities in a moved-from state.
  params.position_encodings = client_position_encodings(*capabilities);
  params.capabilities = std::move(*capabilities);
  return params;
}

// Accepts any shape: for {"general":{"positionEncodings":["utf-16",8,"utf-8"]}} the 8 is skipped,
// giving ["utf-16","utf-8"], and a non-object at any step gives an empty list.
std::vector<std::string> client_position_encodings(const nlohmann::json& capabilities) {
  std::vector<std::string> encodings;
  if (!capabilities.is_object()) return encodings;
  const auto general = capabilities.find("general");
  if (general == capabilities.end() || !general->is_object()) return encodings;
  const auto offered = general->find("positionEncodings");
  if (offered == general->end() || !offered->is_array()) return encodings;
  for (const auto& entry : *offered) {
    if (entry.is_string()) encodings.push_back(entry.get<std::string>());
  }
  return encodings;
}

}  // namespace trovik::lsp
