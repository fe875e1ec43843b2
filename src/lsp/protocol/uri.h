#pragma once

// A URI text that follows the syntax of RFC 3986:
//   scheme ":" hier-part [ "?" query ] [ "#" fragment ]
// with the authority, path, query and fragment built from unreserved
// characters, percent escapes and sub-delimiters as the RFC gives them. No
// percent-decoding is done: the text is kept as written.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp {

// True when `text` is a URI (absolute, with a scheme) in RFC 3986 syntax.
bool is_valid_uri(std::string_view text);

// `text` with every escape "%" HEXDIG HEXDIG replaced by the byte it stands
// for (either case of hex digit); a "%" that starts no escape stays as it is.
std::string percent_decode(std::string_view text);

// `path` as the path of a URI: the path characters of RFC 3986 (unreserved,
// sub-delimiters, ":", "@" and "/") stay, every other byte becomes an
// escape with upper-case hex digits ("%" itself becomes "%25").
std::string percent_encode_path(std::string_view path);

// `host` as the host of a URI: unreserved characters and sub-delimiters
// stay, every other byte is escaped.
std::string percent_encode_host(std::string_view host);

class Uri {
 public:
  // The URI, or nothing when `text` does not follow the syntax.
  static std::optional<Uri> parse(std::string_view text);

  const std::string& str() const { return text_; }
  std::string_view scheme() const;

  friend bool operator==(const Uri&, const Uri&) = default;

 private:
  explicit Uri(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

void to_json(nlohmann::json& j, const Uri& uri);
template <>
Decoded<Uri> decode<Uri>(const nlohmann::json& json);

}  // namespace trovik::lsp
