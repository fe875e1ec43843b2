/*
 * Converts didChange params: the versioned identifier plus the content changes, each encoded and
 * decoded by its own record's functions.
 */
#include "lsp/protocol/did_change_text_document_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DidChangeTextDocumentParams& params) {
  // contentChanges is seeded as an empty array, so a change list with no entries still serializes
  // as [] instead of being missing.
  j = nlohmann::json{{"textDocument", params.text_document}, {"contentChanges", nlohmann::json::array()}};
  // push_back converts each change through its own to_json, and the order of the list is kept.
  for (const auto& change : params.content_changes) j["contentChanges"].push_back(change);
}

template <>
Decoded<DidChangeTextDocumentParams> decode<DidChangeTextDocumentParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<VersionedTextDocumentIdentifier>("textDocument");
  auto changes = r.required<std::vector<TextDocumentContentChangeEvent>>("contentChanges");
  // Both members are required, and the reader's first recorded error is returned without building
  // partial params.
  if (!r.ok()) return std::unexpected(r.error());
  return DidChangeTextDocumentParams{std::move(*document), std::move(*changes)};
}

}  // namespace trovik::lsp
