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
  explicit StrictSax(Json& result) : result_(result), dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  // A document's text can be tens of megabytes: the new value takes over
  // the lexer's buffer (which the lexer clears before its next token)
  // instead of a copy of it.
  bool string(Json::string_t& value) {
    Json::string_t none;
    if (!dom_.string(none)) return false;
    newest_value().get_ref<Json::string_t&>().swap(value);
    return true;
  }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }

  bool start_object(std::size_t size) {
    if (!enter()) return false;
    keys_.emplace_back();
    open_.push_back(true);
    if (!dom_.start_object(size)) return false;
    containers_.push_back(&newest_value());
    return true;
  }
  bool key(Json::string_t& name) {
    if (!keys_.back().insert(name).second) {
      error_ = fmt::format("duplicate member \"{}\"", name);
      return false;
    }
    key_ = name;
    return dom_.key(name);
  }
  bool end_object() {
    keys_.pop_back();
    open_.pop_back();
    containers_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) {
    if (!enter()) return false;
    open_.push_back(false);
    if (!dom_.start_array(size)) return false;
    containers_.push_back(&newest_value());
    return true;
  }
  bool end_array() {
    open_.pop_back();
    containers_.pop_back();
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

  // The value the builder added last: the root, the last element of the
  // innermost open array, or the member of the innermost open object under
  // the last key. Open containers do not move: nothing else is added to
  // their parents while they are open.
  Json& newest_value() {
    if (containers_.empty()) return result_;
    Json& container = *containers_.back();
    return container.is_array() ? container.back() : container[key_];
  }

  Json& result_;
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Json*> containers_;  // the open objects and arrays, innermost last
  std::string key_;                // the last member name read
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
