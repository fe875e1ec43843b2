#pragma once

// Parsing the JSON body of a message, strictly: valid UTF-8, no member name
// twice in one object, and a bounded nesting depth so that later recursive
// walks over the value cannot exhaust the stack.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

inline constexpr std::size_t kMaxJsonDepth = 256;

std::expected<nlohmann::json, std::string> parse_json_body(std::string_view text);

}  // namespace trovik::lsp
