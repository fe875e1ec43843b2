/*
 * Checks text against the generic URI grammar and provides percent encoding and decoding.
 * is_valid_uri splits off scheme, fragment, query, authority and path, and hands each part to a
 * checker for its character class. all_chars applies a class while letting well-formed percent
 * escapes through. The authority checker splits userinfo, host and port, and sends bracketed hosts
 * to the IPv6 and future-IP checks. Uri::parse builds a Uri only from text that passes, and
 * decode<Uri> links this to the records' JSON decoding.
 */
#include "lsp/protocol/uri.h"

namespace trovik::lsp {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_unreserved(char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// The sub-delims class of the grammar, shared by the userinfo, host, path and query checks.
bool is_sub_delim(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

// True when every character of `text` is allowed by `allowed` or is part of a
// percent escape "%" HEXDIG HEXDIG.
template <typename Allowed>
bool all_chars(std::string_view text, Allowed allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two hex digits after '%': in "a%2Fb" the check passes and the loop skips to
    // 'b', while a trailing "%4" fails.
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      if (!is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(c)) {
      return false;
    }
  }
  return true;
}

bool is_pchar(char c) { return is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '@'; }

bool is_scheme(std::string_view text) {
  // A scheme must start with a letter, so an empty scheme as in ":x", or one like "1a", fails.
  if (text.empty() || !is_alpha(text.front())) return false;
  for (char c : text) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// dec-octet "." dec-octet "." dec-octet "." dec-octet
bool is_ipv4(std::string_view text) {
  int parts = 0;
  while (true) {
    std::size_t end = text.find('.');
    std::string_view octet = text.substr(0, end);
    if (octet.empty() || octet.size() > 3) return false;
    for (char c : octet) {
      if (!is_digit(c)) return false;
    }
    if (octet.size() > 1 && octet.front() == '0') return false;
    int value = 0;
    for (char c : octet) value = value * 10 + (c - '0');
    if (value > 255) return false;
    ++parts;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts == 4;
}

bool is_h16(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (!is_hex(c)) return false;
  }
  return true;
}

// A run of h16 groups separated by ":", the last of which may be an IPv4
// address (when `allow_ipv4`). Gives the number of 16-bit pieces, or -1.
int ipv6_pieces(std::string_view text, bool allow_ipv4) {
  if (text.empty()) return 0;
  int pieces = 0;
  while (true) {
    std::size_t end = text.find(':');
    std::string_view group = text.substr(0, end);
    if (end == std::string_view::npos) {
      if (allow_ipv4 && group.find('.') != std::string_view::npos) return is_ipv4(group) ? pieces + 2 : -1;
      return is_h16(group) ? pieces + 1 : -1;
    }
    if (!is_h16(group)) return -1;
    ++pieces;
    text.remove_prefix(end + 1);
  }
}

bool is_ipv6(std::string_view text) {
  std::size_t gap = text.find("::");
  // Without "::" the address must have all 8 pieces.
  if (gap == std::string_view::npos) return ipv6_pieces(text, true) == 8;
  std::string_view before = text.substr(0, gap);
  std::string_view after = text.substr(gap + 2);
  if (after.find("::") != std::string_view::npos) return false;
  int head = ipv6_pieces(before, false);
  int tail = ipv6_pieces(after, true);
  // "::" stands for at least one zero piece, so the two sides hold at most 7: "fe80::1" gives 1 +
  // 1, and "::" alone gives 0.
  return head >= 0 && tail >= 0 && head + tail <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool is_ipv_future(std::string_view text) {
  if (text.size() < 4 || (text.front() != 'v' && text.front() != 'V')) return false;
  std::size_t dot = text.find('.');
  // dot < 2 demands at least one hex digit after 'v', and the last test demands text after the
  // dot, so "v1.x" is the shortest accepted form.
  if (dot == std::string_view::npos || dot < 2 || dot + 1 == text.size()) return false;
  for (char c : text.substr(1, dot - 1)) {
    if (!is_hex(c)) return false;
  }
  for (char c : text.substr(dot + 1)) {
    if (!is_unreserved(c) && !is_sub_delim(c) && c != ':') return false;
  }
  return true;
}

// [ userinfo "@" ] host [ ":" port ]
bool is_authority(std::string_view text) {
  // Userinfo runs to the first '@' and may hold ':' and percent escapes.
  if (std::size_t at = text.find('@'); at != std::string_view::npos) {
    auto userinfo = text.substr(0, at);
    if (!all_chars(userinfo, [](char c) { return is_unreserved(c) || is_sub_delim(c) || c == ':'; })) {
      return false;
    }
    text.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view literal = text.substr(1, close - 1);
    // A bracketed host must be an IPv6 or future-IP literal; after ']' only ':' and a port may
    // follow.
    if (!is_ipv6(literal) && !is_ipv_future(literal)) return false;
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else {
    std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    if (!all_chars(host, [](char c) { return is_unreserved(c) || is_sub_delim(c); })) return false;
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
  }
  // The port may be empty but may hold only digits.
  for (char c : port) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Expects a hex digit; its caller checks is_hex first.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

template <typename Keep>
std::string percent_encode(std::string_view text, Keep keep) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (keep(c)) {
      out += c;
    } else {
      // Bytes not kept become '%' and two uppercase hex digits: a space gives "%20" and byte 0xC3
      // gives "%C3". The unsigned cast keeps high bytes from giving negative indexes into kHex.
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Malformed escapes such as "%zz" or a trailing "%4" are copied unchanged. Decoding is a
    // single pass, so "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string percent_encode_path(std::string_view path) {
  // Keeps pchar and '/', so ':' and '@' stay as they are, while '%' becomes "%25" and a space
  // becomes "%20".
  return percent_encode(path, [](char c) { return is_pchar(c) || c == '/'; });
}

std::string percent_encode_host(std::string_view host) {
  // ':' is not kept here, so it becomes "%3A".
  return percent_encode(host, [](char c) { return is_unreserved(c) || is_sub_delim(c); });
}

bool is_valid_uri(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !is_scheme(text.substr(0, colon))) return false;
  std::string_view rest = text.substr(colon + 1);

  std::string_view fragment;
  bool has_fragment = false;
  // The fragment is split off first, so a '?' after '#' belongs to the fragment, not the query.
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    has_fragment = true;
  }
  std::string_view query;
  bool has_query = false;
  if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
    query = rest.substr(question + 1);
    rest = rest.substr(0, question);
    has_query = true;
  }

  auto query_char = [](char c) { return is_pchar(c) || c == '/' || c == '?'; };
  if (has_fragment && !all_chars(fragment, query_char)) return false;
  if (has_query && !all_chars(query, query_char)) return false;

  std::string_view path = rest;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    if (!is_authority(rest.substr(0, slash))) return false;
    path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // path-abempty, path-absolute, path-rootless and path-empty are all runs
  // of pchar and "/" once the authority is gone ("//" at the start of a path
  // without authority was taken as an authority above).
  return all_chars(path, [](char c) { return is_pchar(c) || c == '/'; });
}

std::optional<Uri> Uri::parse(std::string_view text) {
  // Only text that passes is_valid_uri becomes a Uri.
  if (!is_valid_uri(text)) return std::nullopt;
  return Uri(std::string(text));
}

// The text before the first ':', which for a parsed Uri is its checked scheme.
std::string_view Uri::scheme() const { return std::string_view(text_).substr(0, text_.find(':')); }

void to_json(nlohmann::json& j, const Uri& uri) { j = uri.str(); }

template <>
Decoded<Uri> decode<Uri>(const nlohmann::json& json) {
  // Non-strings and invalid strings fail with different messages, both with an empty path, so the
  // caller's nest puts the member name in front.
  if (!json.is_string()) return std::unexpected(make_decode_error("", "expected a URI string"));
  auto uri = Uri::parse(json.get_ref<const std::string&>());
  if (!uri) return std::unexpected(make_decode_error("", "not a valid URI"));
  return std::move(*uri);
}

}  // namespace trovik::lsp
