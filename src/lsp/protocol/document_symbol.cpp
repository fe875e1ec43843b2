/*
 * Converts an outline symbol to and from JSON, recursing into children in both directions.
 * Encoding writes each child through this same to_json. Decoding reads the children as a list of
 * DocumentSymbol, which decodes each child the same way. The kind is checked against 1 to 26
 * before the cast to SymbolKind.
 */
#include "lsp/protocol/document_symbol.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const DocumentSymbol& symbol) {
  j = nlohmann::json{{"name", symbol.name}};
  json_fields::put_optional(j, "detail", symbol.detail);
  // SymbolKind is written as its protocol number.
  j["kind"] = static_cast<int>(symbol.kind);
  j["range"] = symbol.range;
  j["selectionRange"] = symbol.selection_range;
  // An absent children list writes no member, but a present empty list writes [], so the two cases
  // stay distinct.
  if (symbol.children) {
    nlohmann::json children = nlohmann::json::array();
    // Each push_back serializes the child with this function, so nesting of any depth is written
    // out.
    for (const auto& child : *symbol.children) children.push_back(child);
    j["children"] = std::move(children);
  }
}

template <>
Decoded<DocumentSymbol> decode<DocumentSymbol>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto name = r.required<std::string>("name");
  auto detail = r.optional<std::string>("detail");
  auto kind = r.required<std::int32_t>("kind");
  auto range = r.required<Range>("range");
  auto selection = r.required<Range>("selectionRange");
  // Nested symbols are decoded through the same specialisation, so an error in a child is returned
  // for the whole symbol.
  auto children = r.optional<std::vector<DocumentSymbol>>("children");
  if (!r.ok()) return std::unexpected(r.error());
  // Checked only after ok(); a kind of 27 fails with "kind: expected 1 to 26".
  if (*kind < 1 || *kind > 26) return std::unexpected(make_decode_error("kind", "expected 1 to 26"));
  return DocumentSymbol{std::move(*name), std::move(detail), static_cast<SymbolKind>(*kind), *range, *selection,
                        std::move(children)};
}

}  // namespace trovik::lsp
