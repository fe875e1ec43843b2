#pragma once

// The levels of log records, from the most verbose to none at all.

#include <optional>
#include <string_view>

namespace trovik::lsp {

enum class LogLevel { trace, debug, info, warn, error, off };

// "error", "warn", "info", "debug", "trace" or "off", in any letter case.
std::optional<LogLevel> parse_log_level(std::string_view name);

// The level as it appears in a log line: "ERROR", "WARN", "INFO", ...
std::string_view log_level_label(LogLevel level);

}  // namespace trovik::lsp
