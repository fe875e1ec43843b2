#pragma once

// One content change of a didChange notification: the new text of a range, or
// of the whole document when there is no range.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"
#include "lsp/protocol/range.h"

namespace trovik::lsp {

struct TextDocumentContentChangeEvent {
  std::optional<Range> range = std::nullopt;
  std::optional<std::uint32_t> range_length = std::nullopt;
  std::string text;
};

void to_json(nlohmann::json& j, const TextDocumentContentChangeEvent& change);
template <>
Decoded<TextDocumentContentChangeEvent> decode<TextDocumentContentChangeEvent>(
    const nlohmann::json& json);

}  // namespace trovik::lsp
