#pragma once

// One entry of a completion answer.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/completion_item_kind.h"
#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct CompletionItem {
  std::string label;
  std::optional<CompletionItemKind> kind = std::nullopt;
  std::optional<std::string> detail = std::nullopt;  // left out of the JSON when absent

  friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};

void to_json(nlohmann::json& j, const CompletionItem& item);
template <>
Decoded<CompletionItem> decode<CompletionItem>(const nlohmann::json& json);

}  // namespace trovik::lsp
