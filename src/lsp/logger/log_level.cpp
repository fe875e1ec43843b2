/*
 * Converts between log levels and their names: a case-insensitive parse for filter texts and an
 * upper-case label for log lines.
 */
#include "lsp/logger/log_level.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace trovik::lsp {

std::optional<LogLevel> parse_log_level(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 6> kNames = {{
      {"trace", LogLevel::trace},
      {"debug", LogLevel::debug},
      {"info", LogLevel::info},
      {"warn", LogLevel::warn},
      {"error", LogLevel::error},
      {"off", LogLevel::off},
  }};
  for (const auto& [text, level] : kNames) {
    // Only the input is lowercased, since the table names are lowercase; ranges::equal also
    // compares lengths, so "inf" does not match "info".
    if (std::ranges::equal(text, name, [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        })) {
      return level;
    }
  }
  return std::nullopt;
}

std::string_view log_level_label(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return "TRACE";
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warn: return "WARN";
    case LogLevel::error: return "ERROR";
    case LogLevel::off: return "OFF";
  }
  // Reached only for a value outside the enumerators, which gets an empty label.
  return "";
}

}  // namespace trovik::lsp
