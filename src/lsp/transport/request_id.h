#pragma once

// The id of a JSON-RPC request: an integer or a string.

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

using RequestId = std::variant<std::int64_t, std::string>;

nlohmann::json request_id_to_json(const RequestId& id);

// The id as it would appear in JSON: 7 or "abc".
std::string request_id_to_string(const RequestId& id);

}  // namespace trovik::lsp
