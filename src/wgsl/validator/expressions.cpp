#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {

std::optional<ValidationError> check_expressions(const Context&) { return std::nullopt; }

}  // namespace trovik::wgsl::validation
