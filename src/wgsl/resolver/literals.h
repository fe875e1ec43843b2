#pragma once
// The value and type of a numeric or boolean literal, from its spelling.

#include <expected>
#include <string>
#include <string_view>

#include "wgsl/constant_value.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/types.h"

namespace trovik::wgsl {

struct LiteralValue {
    Scalar scalar;
    ScalarValue value;
};

// Computes the literal spelled `text` (suffix included). A value that does
// not fit its type (`4294967296u`, `1e39f`, an integer beyond 64 bits) or a
// hexadecimal float with a suffix that its type cannot hold exactly is an
// error.
std::expected<LiteralValue, std::string> literal_value(const LiteralExpr& literal, std::string_view text);

}  // namespace trovik::wgsl
