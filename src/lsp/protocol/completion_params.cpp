/*
 * Decodes and encodes completion params, with the nested context handled by a file-local writer
 * and a decode specialisation of its own. CompletionParams decoding reads the document, the
 * position and an optional context through one reader. The context decoder then checks triggerKind
 * against the three kinds the protocol defines. The file-local to_json is reached only from the
 * CompletionParams writer.
 */
#include "lsp/protocol/completion_params.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {
namespace {

// Internal linkage keeps this writer private to this file, so the params writer below calls it
// explicitly on j["context"].
void to_json(nlohmann::json& j, const CompletionContext& context) {
  j = nlohmann::json{{"triggerKind", context.trigger_kind}};
  json_fields::put_optional(j, "triggerCharacter", context.trigger_character);
}

}  // namespace

template <>
Decoded<CompletionContext> decode<CompletionContext>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto kind = r.required<std::int32_t>("triggerKind");
  auto character = r.optional<std::string>("triggerCharacter");
  if (!r.ok()) return std::unexpected(r.error());
  // The range check comes after ok(), so `*kind` holds a read value; a kind of 4 fails with
  // "triggerKind: expected 1, 2 or 3".
  if (*kind < 1 || *kind > 3) return std::unexpected(make_decode_error("triggerKind", "expected 1, 2 or 3"));
  return CompletionContext{*kind, std::move(character)};
}

void to_json(nlohmann::json& j, const CompletionParams& params) {
  j = nlohmann::json{{"textDocument", params.text_document}, {"position", params.position}};
  // Indexing j["context"] creates the member only when a context is present, so an absent context
  // leaves no key.
  if (params.context) to_json(j["context"], *params.context);
}

template <>
Decoded<CompletionParams> decode<CompletionParams>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto document = r.required<TextDocumentIdentifier>("textDocument");
  auto position = r.required<Position>("position");
  auto context = r.optional<CompletionContext>("context");
  if (!r.ok()) return std::unexpected(r.error());
  return CompletionParams{std::move(*document), *position, std::move(context)};
}

}  // namespace trovik::lsp
