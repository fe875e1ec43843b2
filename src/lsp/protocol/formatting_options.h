#pragma once

// How a document is to be formatted, as the client asks in a formatting
// request.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

struct FormattingOptions {
  std::uint32_t tab_size = 4;
  bool insert_spaces = true;
  std::optional<bool> trim_trailing_whitespace = std::nullopt;
  std::optional<bool> insert_final_newline = std::nullopt;
  std::optional<bool> trim_final_newlines = std::nullopt;
};

void to_json(nlohmann::json& j, const FormattingOptions& options);
template <>
Decoded<FormattingOptions> decode<FormattingOptions>(const nlohmann::json& json);

}  // namespace trovik::lsp
