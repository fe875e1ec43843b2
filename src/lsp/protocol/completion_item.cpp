/*
 * Converts one completion entry to and from JSON; the numeric kind is range-checked on decode
 * before it is cast to CompletionItemKind, and absent kind or detail stay unset.
 */
#include "lsp/protocol/completion_item.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const CompletionItem& item) {
  j = nlohmann::json{{"label", item.label}};
  // The enum is written as its protocol number, so `method` becomes 2.
  if (item.kind) j["kind"] = static_cast<int>(*item.kind);
  json_fields::put_optional(j, "detail", item.detail);
}

template <>
Decoded<CompletionItem> decode<CompletionItem>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto label = r.required<std::string>("label");
  auto kind = r.optional<std::int32_t>("kind");
  auto detail = r.optional<std::string>("detail");
  if (!r.ok()) return std::unexpected(r.error());
  // The bounds match the first and last enumerators; a kind of 26 fails with the message "kind:
  // expected 1 to 25".
  if (kind && (*kind < 1 || *kind > 25)) return std::unexpected(make_decode_error("kind", "expected 1 to 25"));
  // kind starts unset and is filled in only after the check, so an out-of-range number never
  // reaches the cast.
  CompletionItem item{std::move(*label), std::nullopt, std::move(detail)};
  if (kind) item.kind = static_cast<CompletionItemKind>(*kind);
  return item;
}

}  // namespace trovik::lsp
