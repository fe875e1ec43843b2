#pragma once

// A foldable range of lines.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

// The kinds of folding range the protocol names: "comment", "imports", "region".
namespace folding_range_kind {
inline constexpr const char* kComment = "comment";
inline constexpr const char* kImports = "imports";
inline constexpr const char* kRegion = "region";
}  // namespace folding_range_kind

struct FoldingRange {
  std::uint32_t start_line = 0;
  std::optional<std::uint32_t> start_character = std::nullopt;
  std::uint32_t end_line = 0;
  std::optional<std::uint32_t> end_character = std::nullopt;
  std::optional<std::string> kind = std::nullopt;
  std::optional<std::string> collapsed_text = std::nullopt;

  friend bool operator==(const FoldingRange&, const FoldingRange&) = default;
};

void to_json(nlohmann::json& j, const FoldingRange& range);
template <>
Decoded<FoldingRange> decode<FoldingRange>(const nlohmann::json& json);

}  // namespace trovik::lsp
