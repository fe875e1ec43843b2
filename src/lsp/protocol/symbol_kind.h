#pragma once

#include <cstdint>

namespace trovik::lsp {

// The kind of a document symbol, with its number in the protocol.
enum class SymbolKind : std::uint8_t {
  file = 1,
  module = 2,
  namespace_ = 3,
  package = 4,
  class_ = 5,
  method = 6,
  property = 7,
  field = 8,
  constructor = 9,
  enum_ = 10,
  interface = 11,
  function = 12,
  variable = 13,
  constant = 14,
  string = 15,
  number = 16,
  boolean = 17,
  array = 18,
  object = 19,
  key = 20,
  null = 21,
  enum_member = 22,
  struct_ = 23,
  event = 24,
  operator_ = 25,
  type_parameter = 26,
};

}  // namespace trovik::lsp
