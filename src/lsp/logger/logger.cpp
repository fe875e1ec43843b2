/*
 * Holds the process-wide logger as one immutable snapshot of filter and sink behind an atomic
 * shared pointer. Installing stores a new snapshot, uninstalling stores null, and each record
 * loads its own snapshot, keeping the sink alive through the write. LogFilter decides which
 * records pass before any formatting; spdlog supplies only the sink and the pattern formatter,
 * with its levels mapped to and from LogLevel.
 */
#include "lsp/logger/logger.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace trovik::lsp {
namespace {

struct LoggerState {
  LogFilter filter;
  std::shared_ptr<spdlog::sinks::sink> sink;
};

// The function-local static starts null, so records before the first install are dropped.
std::atomic<std::shared_ptr<const LoggerState>>& current_state() {
  static std::atomic<std::shared_ptr<const LoggerState>> state;
  return state;
}

spdlog::level::level_enum to_spdlog(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return spdlog::level::trace;
    case LogLevel::debug: return spdlog::level::debug;
    case LogLevel::info: return spdlog::level::info;
    case LogLevel::warn: return spdlog::level::warn;
    case LogLevel::error: return spdlog::level::err;
    case LogLevel::off: return spdlog::level::off;
  }
  return spdlog::level::off;
}

LogLevel from_spdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return LogLevel::trace;
    case spdlog::level::debug: return LogLevel::debug;
    case spdlog::level::info: return LogLevel::info;
    case spdlog::level::warn: return LogLevel::warn;
    case spdlog::level::err:
    // LogLevel has no critical level, so spdlog critical is shown as error; any other value maps
    // to off.
    case spdlog::level::critical: return LogLevel::error;
    default: return LogLevel::off;
  }
}

// The level label, upper case and padded to five columns ("INFO ").
class LevelLabel final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    std::string_view label = log_level_label(from_spdlog(msg.level));
    dest.append(label.data(), label.data() + label.size());
    // Pads to five columns so "INFO " and "WARN " line up with "ERROR", "DEBUG" and "TRACE".
    for (std::size_t i = label.size(); i < 5; ++i) dest.push_back(' ');
  }
  // spdlog clones custom flag formatters when the pattern formatter is copied.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelLabel>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // UTC time with milliseconds; %^ and %$ bound the coloured range around the '*' label, and %n
  // prints the record's target.
  formatter->add_flag<LevelLabel>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%*%$ [%n] %v");
  return formatter;
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

LogStyle parse_log_style(std::string_view text) {
  if (text == "always") return LogStyle::always;
  if (text == "never") return LogStyle::never;
  return LogStyle::automatic;
}

void install_logger(LogFilter filter, std::shared_ptr<spdlog::sinks::sink> sink) {
  sink->set_formatter(make_formatter());
  // The sink accepts every level so it never drops a record the filter passed.
  sink->set_level(spdlog::level::trace);  // the filter decides
  // Copied before the filter is moved into the new state.
  auto ignored = filter.ignored_entries();
  current_state().store(std::make_shared<const LoggerState>(LoggerState{std::move(filter), std::move(sink)}));
  // Warned after the store so it goes through the new logger, and only if its filter passes warn
  // for "trovik_lsp".
  for (const auto& entry : ignored) log_warn("trovik_lsp", "ignored log filter entry \"{}\"", entry);
}

void install_logger() {
  spdlog::color_mode mode = spdlog::color_mode::automatic;
  // An unset variable reads as empty text, which leaves colours automatic.
  switch (parse_log_style(env_text("TROVIK_LOG_STYLE"))) {
    case LogStyle::always: mode = spdlog::color_mode::always; break;
    case LogStyle::never: mode = spdlog::color_mode::never; break;
    case LogStyle::automatic: break;
  }
  // An unset TROVIK_LOG parses as empty text, giving the info default with no directives.
  install_logger(LogFilter::parse(env_text("TROVIK_LOG")),
                 std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode));
}

void uninstall_logger() { current_state().store(nullptr); }

bool log_enabled(LogLevel level, std::string_view target) {
  // The loaded copy keeps the state alive even if another thread installs or uninstalls meanwhile.
  auto state = current_state().load();
  return state && state->filter.enabled(level, target);
}

void write_log_record(LogLevel level, std::string_view target, std::string_view message) {
  auto state = current_state().load();
  if (!state) return;
  // The target fills the logger name field of the record, which %n prints inside the brackets.
  spdlog::details::log_msg record(spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()),
                                  to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
  state->sink->log(record);
  // Flushing after every record makes each line appear at once, at the cost of a flush per record.
  state->sink->flush();
}

}  // namespace trovik::lsp
