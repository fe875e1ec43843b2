/*
 * Converts a VersionedTextDocumentIdentifier to and from JSON: to_json writes "uri" and "version",
 * and decode reads both as required fields through an ObjectReader.
 */
#include "lsp/protocol/versioned_text_document_identifier.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const VersionedTextDocumentIdentifier& id) {
  j = nlohmann::json{{"uri", id.uri}, {"version", id.version}};
}

template <>
Decoded<VersionedTextDocumentIdentifier> decode<VersionedTextDocumentIdentifier>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto uri = r.required<Uri>("uri");
  auto version = r.required<std::int32_t>("version");
  // Both fields are read before this check, so the dereferences below rely on ok() covering both
  // reads.
  if (!r.ok()) return std::unexpected(r.error());
  return VersionedTextDocumentIdentifier{std::move(*uri), *version};
}

}  // namespace trovik::lsp
