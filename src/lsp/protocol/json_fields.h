/*
 * Decodes JSON objects into records and writes records back. ObjectReader wraps one object and
 * reads members in the caller's order. Each read goes through read_value, which checks scalars and
 * arrays itself and hands any other type to its decode specialization, so records can nest.
 * Failures carry a path built by nest, and after the first failure the reader does nothing more.
 */
#pragma once

// Helpers for the records' JSON conversions: reading typed members of an
// object with a path for the error text, and writing optional members only
// when they hold a value.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "lsp/protocol/decode.h"

namespace trovik::lsp::json_fields {

// Lets read_value pick the array branch for a std::vector of any element type.
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// The error of a nested value, placed under `prefix` ("member" or "[3]").
inline DecodeError nest(std::string_view prefix, const DecodeError& inner) {
  // For prefix "range" and inner path "start.line" the result is "range.start.line"; an inner path
  // "[2]" gives "range[2]", and an empty inner path gives just the prefix.
  std::string path(prefix);
  if (!inner.path.empty()) {
    if (inner.path.front() != '[') path += '.';
    path += inner.path;
  }
  return make_decode_error(std::move(path), inner.what);
}

template <typename T>
Decoded<T> read_value(const nlohmann::json& json) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    return json;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return std::unexpected(make_decode_error("", "expected a string"));
    return json.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return std::unexpected(make_decode_error("", "expected a boolean"));
    return json.get<bool>();
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    // Negative numbers are rejected before the unsigned read, so 4294967295 passes while
    // 4294967296 and -1 fail.
    if (!json.is_number_integer() || (!json.is_number_unsigned() && json.get<std::int64_t>() < 0) ||
        json.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(make_decode_error("", "expected an unsigned 32-bit integer"));
    }
    return static_cast<std::uint32_t>(json.get<std::uint64_t>());
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    // An unsigned value fits up to 2147483647; a signed one must lie within the int32 bounds, so
    // -2147483648 passes.
    bool fits = json.is_number_integer() &&
                (json.is_number_unsigned()
                     ? json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                     : (json.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                        json.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()));
    if (!fits) return std::unexpected(make_decode_error("", "expected a 32-bit integer"));
    return static_cast<std::int32_t>(json.get<std::int64_t>());
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return std::unexpected(make_decode_error("", "expected an array"));
    T out;
    out.reserve(json.size());
    // Stops at the first bad element; for example, a string at index 3 gives the path "[3]".
    for (std::size_t i = 0; i < json.size(); ++i) {
      auto element = read_value<typename T::value_type>(json[i]);
      if (!element) return std::unexpected(nest(fmt::format("[{}]", i), element.error()));
      out.push_back(std::move(*element));
    }
    return out;
  } else {
    // Any other type goes to its decode specialization, which may itself use an ObjectReader.
    return decode<T>(json);
  }
}

// Reads the members of one object; the first failure is kept and later reads
// do nothing.
class ObjectReader {
 public:
  explicit ObjectReader(const nlohmann::json& json) : json_(json) {
    // A non-object sets the error at once, so every later read returns nothing.
    if (!json.is_object()) error_ = make_decode_error("", "expected an object");
  }

  template <typename T>
  std::optional<T> required(const char* key) {
    if (error_) return std::nullopt;
    auto it = json_.find(key);
    if (it == json_.end()) {
      // The missing key itself becomes the error path.
      error_ = make_decode_error(key, "missing member");
      return std::nullopt;
    }
    return read<T>(key, *it);
  }

  // Absent or null gives nothing.
  template <typename T>
  std::optional<T> optional(const char* key) {
    if (error_) return std::nullopt;
    auto it = json_.find(key);
    // Null counts as absent, so a member sent as null is not an error.
    if (it == json_.end() || it->is_null()) return std::nullopt;
    return read<T>(key, *it);
  }

  bool ok() const { return !error_; }
  // Only valid when ok() is false.
  const DecodeError& error() const { return *error_; }

 private:
  template <typename T>
  std::optional<T> read(const char* key, const nlohmann::json& value) {
    auto result = read_value<T>(value);
    if (!result) {
      error_ = nest(key, result.error());
      return std::nullopt;
    }
    return std::move(*result);
  }

  // This is only a reference, so the object being read must outlive the reader.
  const nlohmann::json& json_;
  std::optional<DecodeError> error_ = std::nullopt;
};

template <typename T>
void put_optional(nlohmann::json& j, const char* key, const std::optional<T>& value) {
  // Nothing is written for an empty optional, so the key is left out rather than set to null.
  if (value) j[key] = *value;
}

}  // namespace trovik::lsp::json_fields
