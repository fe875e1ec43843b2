#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {

std::optional<ValidationError> check_declarations(const Context&) { return std::nullopt; }

}  // namespace trovik::wgsl::validation
