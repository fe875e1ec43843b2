#pragma once

// The process-wide logger: records go to standard error as
//   2026-12-15T11:30:00.123Z INFO  [trovik_lsp::server] message
// (UTC time stamp, level, target in square brackets, message).
//
// install_logger() reads the filter from TROVIK_LOG (default info) and the
// colours from TROVIK_LOG_STYLE ("always", "never"; anything else leaves them
// automatic). Until a logger is installed, records are dropped. A record is
// only formatted when the filter lets it pass.

#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "lsp/logger/log_filter.h"
#include "lsp/logger/log_level.h"

namespace spdlog::sinks {
class sink;
}

namespace trovik::lsp {

enum class LogStyle { automatic, always, never };

// "always" and "never"; every other text is automatic.
LogStyle parse_log_style(std::string_view text);

// Installs the logger on standard error with the settings from the environment.
void install_logger();

// Installs the logger with the given filter, writing to `sink` (for tests).
void install_logger(LogFilter filter, std::shared_ptr<spdlog::sinks::sink> sink);

// Drops the installed logger; later records are dropped.
void uninstall_logger();

bool log_enabled(LogLevel level, std::string_view target);

// Writes one record that has passed the filter.
void write_log_record(LogLevel level, std::string_view target, std::string_view message);

template <typename... Args>
void log_record(LogLevel level, std::string_view target, fmt::format_string<Args...> format,
                Args&&... args) {
  if (!log_enabled(level, target)) return;
  write_log_record(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void log_error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_record(LogLevel::error, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_record(LogLevel::warn, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_record(LogLevel::info, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_record(LogLevel::debug, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void log_trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_record(LogLevel::trace, target, format, std::forward<Args>(args)...);
}

}  // namespace trovik::lsp
