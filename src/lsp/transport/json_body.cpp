#include "lsp/transport/json_body.h"

#include <set>
#include <vector>

#include <fmt/format.h>

#include "preprocess/json_repair.h"

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;

// Builds the value with the library's DOM builder and stops the parse at the
// first duplicate member name or at too deep a nesting.
class StrictSax {
 public:
  explicit StrictSax(Json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }

  bool start_object(std::size_t size) {
    if (!enter()) return false;
    keys_.emplace_back();
    open_.push_back(true);
    return dom_.start_object(size);
  }
  bool key(Json::string_t& name) {
    if (!keys_.back().insert(name).second) {
      error_ = fmt::format("duplicate member \"{}\"", name);
      return false;
    }
    return dom_.key(name);
  }
  bool end_object() {
    keys_.pop_back();
    open_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) {
    if (!enter()) return false;
    open_.push_back(false);
    return dom_.start_array(size);
  }
  bool end_array() {
    open_.pop_back();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error_ = fmt::format("invalid JSON at byte {}: {}", position, e.what());
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool enter() {
    if (open_.size() >= kMaxJsonDepth) {
      error_ = fmt::format("JSON nested deeper than {} levels", kMaxJsonDepth);
      return false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<std::set<std::string, std::less<>>> keys_;
  std::vector<bool> open_;  // one entry per open object (true) or array (false)
  std::string error_;
};

}  // namespace

std::expected<Json, std::string> parse_json_body(std::string text) {
  // The library takes a NUL byte for the end of the input and would leave
  // whatever follows unread; no JSON text holds one.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    return std::unexpected(fmt::format("invalid JSON at byte {}: NUL byte", nul + 1));
  }
  // A lone surrogate escape, which JSON.stringify writes for half of a pair,
  // is U+FFFD rather than an error.
  preprocess::replace_lone_surrogate_escapes(text);
  Json result;
  StrictSax sax(result);
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                            /*strict=*/true);
  if (!ok) {
    return std::unexpected(sax.error().empty() ? std::string("invalid JSON") : sax.error());
  }
  return result;
}

}  // namespace trovik::lsp
