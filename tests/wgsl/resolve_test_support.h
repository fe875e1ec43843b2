#pragma once
// Helpers for resolver tests: parse a snippet and report where it failed.

#include <optional>
#include <string>
#include <string_view>

#include "wgsl/front_end.h"
#include "wgsl/line_column.h"

namespace trovik::wgsl::testing {

// The 1-based line of the first error, or nothing when `source` resolves.
inline std::optional<std::uint32_t> error_line(std::string_view source, std::string* message = nullptr) {
    auto module = parse(source);
    if (module) return std::nullopt;
    if (message) *message = module.error().message;
    if (module.error().labels.empty()) return 0;
    return line_column(source, module.error().labels.front().span.start).line;
}

}  // namespace trovik::wgsl::testing
