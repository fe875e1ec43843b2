#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {

std::optional<ValidationError> check_uniformity(const Context&) { return std::nullopt; }

}  // namespace trovik::wgsl::validation
