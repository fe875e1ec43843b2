/*
 * Parses a comma-separated filter text into a default level and per-target directives, and answers
 * whether a record passes. parse must run first; threshold picks the longest directive covering a
 * target, and enabled compares a record's level to it.
 */
#include "lsp/logger/log_filter.h"

namespace trovik::lsp {
namespace {

std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A target entry covers the target itself and its "::" children.
bool covers(std::string_view entry, std::string_view target) {
  // The prefix test alone is not enough: entry "a::b" against target "a::bc" leaves "c", which is
  // not "::", so it does not cover.
  if (!target.starts_with(entry)) return false;
  return target.size() == entry.size() || target.substr(entry.size()).starts_with("::");
}

}  // namespace

LogFilter LogFilter::parse(std::string_view text) {
  LogFilter filter;
  // Keeps one directive per target; a repeated target updates the level in place and keeps its
  // first position.
  auto set_target = [&](std::string_view target, LogLevel level) {
    for (auto& directive : filter.directives_) {
      if (directive.target == target) {
        directive.level = level;  // a later entry for the same target wins
        return;
      }
    }
    filter.directives_.push_back({std::string(target), level});
  };

  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view entry = trim(text.substr(0, comma));
    // Without a comma the entry takes the rest of the text; empty pieces from ",," or a trailing
    // comma are skipped.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (entry.empty()) continue;

    if (std::size_t equals = entry.find('='); equals != std::string_view::npos) {
      std::string_view target = trim(entry.substr(0, equals));
      auto level = parse_log_level(trim(entry.substr(equals + 1)));
      // An empty target or unreadable level drops the whole trimmed entry into the ignored list.
      if (target.empty() || !level) {
        filter.ignored_.emplace_back(entry);
        continue;
      }
      set_target(target, *level);
    } else if (auto level = parse_log_level(entry)) {
      filter.default_level_ = *level;
    } else {
      // Trace is the most verbose level, so every record level passes for a bare target.
      set_target(entry, LogLevel::trace);
    }
  }
  return filter;
}

LogLevel LogFilter::threshold(std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& directive : directives_) {
    // For "trovik_lsp=warn,trovik_lsp::server=debug", trovik_lsp::server gets debug and
    // trovik_lsp::workspace warn.
    if (covers(directive.target, target) && (!best || directive.target.size() > best->target.size())) {
      best = &directive;
    }
  }
  return best ? best->level : default_level_;
}

bool LogFilter::enabled(LogLevel level, std::string_view target) const {
  // off is the highest level, so an off threshold blocks every level, and a record at level off
  // never passes.
  return level != LogLevel::off && level >= threshold(target);
}

}  // namespace trovik::lsp
