/*
 * Holds the didChange payload: the document's identifier with its version, and the list of edits
 * to its text.
 */
#pragma once

// The params of the "textDocument/didChange" notification.

#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/text_document_content_change_event.h"
#include "lsp/protocol/versioned_text_document_identifier.h"

namespace trovik::lsp {

struct DidChangeTextDocumentParams {
  VersionedTextDocumentIdentifier text_document;
  // The changes are kept in the order received; the protocol applies each one to the text that
  // results from the one before it.
  std::vector<TextDocumentContentChangeEvent> content_changes;
};

void to_json(nlohmann::json& j, const DidChangeTextDocumentParams& params);
template <>
Decoded<DidChangeTextDocumentParams> decode<DidChangeTextDocumentParams>(const nlohmann::json& json);

}  // namespace trovik::lsp
