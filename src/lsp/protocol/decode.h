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
  std::string message;  // "<path>: <what>", or just <what> for the value itself
  std::string path;     // the member that failed, e.g. "contentChanges[1].text"
  std::string what;     // what is wrong with it, e.g. "missing member"
};

DecodeError make_decode_error(std::string path, std::string what);

template <typename T>
using Decoded = std::expected<T, DecodeError>;

template <typename T>
Decoded<T> decode(const nlohmann::json& json);

}  // namespace trovik::lsp
