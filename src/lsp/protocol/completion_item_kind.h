#pragma once

#include <cstdint>

namespace trovik::lsp {

// The kind of a completion item, with its number in the protocol.
enum class CompletionItemKind : std::uint8_t {
  text = 1,
  method = 2,
  function = 3,
  constructor = 4,
  field = 5,
  variable = 6,
  class_ = 7,
  interface = 8,
  module = 9,
  property = 10,
  unit = 11,
  value = 12,
  enum_ = 13,
  keyword = 14,
  snippet = 15,
  color = 16,
  file = 17,
  reference = 18,
  folder = 19,
  enum_member = 20,
  constant = 21,
  struct_ = 22,
  event = 23,
  operator_ = 24,
  type_parameter = 25,
};

}  // namespace trovik::lsp
