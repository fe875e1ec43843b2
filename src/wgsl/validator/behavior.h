#pragma once
// Behaviors of statements: the set of ways control can leave a statement
// (to the next statement, by return, break or continue), per statement, as
// the uniformity analysis reads them.

#include <cstdint>
#include <vector>

#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {

using Behavior = std::uint8_t;
inline constexpr Behavior kNext = 1, kReturn = 2, kBreak = 4, kContinue = 8;

// The behavior of every statement of every function body, indexed by
// StmtId (statements outside bodies get kNext). `for` and `while` loops are
// treated as the loops they stand for.
std::vector<Behavior> statement_behaviors(const Context& context);

}  // namespace trovik::wgsl::validation
