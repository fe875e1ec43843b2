/*
 * Converts the publishDiagnostics params to and from JSON. uri and diagnostics are required;
 * version is optional and written only when set.
 */
#include "lsp/protocol/publish_diagnostics_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const PublishDiagnosticsParams& params) {
  // Starting from an empty array keeps "diagnostics" an array even when no diagnostic is pushed.
  j = nlohmann::json{{"uri", params.uri}, {"diagnostics", nlohmann::json::array()}};
  for (const auto& diagnostic : params.diagnostics) j["diagnostics"].push_back(diagnostic);
  json_fields::put_optional(j, "version", params.version);
}

template <>
Decoded<PublishDiagnosticsParams> decode<PublishDiagnosticsParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  // A bad element fails with an indexed path such as "diagnostics[2].range".
  auto diagnostics = r.required<std::vector<Diagnostic>>("diagnostics");
  auto version = r.optional<std::int32_t>("version");
  if (!r.ok()) return std::unexpected(r.error());
  return PublishDiagnosticsParams{std::move(*uri), std::move(*diagnostics), version};
}

}  // namespace trovik::lsp
