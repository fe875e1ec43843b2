#pragma once

// One entry of the outline of a document, with nested children.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/range.h"
#include "lsp/protocol/symbol_kind.h"

namespace trovik::lsp {

struct DocumentSymbol {
  std::string name;
  std::optional<std::string> detail = std::nullopt;
  SymbolKind kind = SymbolKind::variable;
  Range range;
  Range selection_range;
  std::optional<std::vector<DocumentSymbol>> children = std::nullopt;  // left out when absent

  friend bool operator==(const DocumentSymbol&, const DocumentSymbol&) = default;
};

void to_json(nlohmann::json& j, const DocumentSymbol& symbol);
template <>
Decoded<DocumentSymbol> decode<DocumentSymbol>(const nlohmann::json& json);

}  // namespace trovik::lsp
