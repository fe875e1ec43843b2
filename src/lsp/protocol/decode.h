#pragma once

// Decoding LSP records from JSON without exceptions.
//
// decode<T>(json) gives the record or a DecodeError whose message names the
// missing or mistyped member by its path, such as
// "textDocument.uri: missing member". Every record header declares the
// specialisation for its record. Members a record does not define are
// ignored; an optional member may be absent or null.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace trovik::lsp {

struct DecodeError {
  std::string message;
};

template <typename T>
using Decoded = std::expected<T, DecodeError>;

template <typename T>
Decoded<T> decode(const nlohmann::json& json);

}  // namespace trovik::lsp
