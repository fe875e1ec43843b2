#pragma once

// The error member of a JSON-RPC response, and the error codes the server uses.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

namespace error_code {
inline constexpr std::int32_t kParseError = -32700;
inline constexpr std::int32_t kInvalidRequest = -32600;
inline constexpr std::int32_t kMethodNotFound = -32601;
inline constexpr std::int32_t kInvalidParams = -32602;
inline constexpr std::int32_t kInternalError = -32603;
// A request arrived before the initialize handshake.
inline constexpr std::int32_t kServerNotInitialized = -32002;
}  // namespace error_code

struct ResponseError {
  // The server's own codes fit 32 bits; a client's may be any integer.
  std::int64_t code = 0;
  std::string message;
  std::optional<nlohmann::json> data;  // left out of the JSON when absent
};

void to_json(nlohmann::json& j, const ResponseError& error);

}  // namespace trovik::lsp
