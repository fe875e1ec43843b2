#pragma once

// Parsing the JSON body of a message, strictly: valid UTF-8, no member name
// twice in one object, no NUL byte, and a bounded nesting depth so that
// later recursive walks over the value cannot exhaust the stack. An escape
// of a lone UTF-16 surrogate decodes as U+FFFD.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

inline constexpr std::size_t kMaxJsonDepth = 256;

// Takes the body by value: the surrogate repair works in place.
std::expected<nlohmann::json, std::string> parse_json_body(std::string text);

}  // namespace trovik::lsp
