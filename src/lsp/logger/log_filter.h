#pragma once

// Which records pass the logger, by level and target.
//
// A filter text is a comma-separated list of entries. An entry is a level name
// (the default for every target), "target=level", or a bare target (every
// level passes for it). A target entry covers the target itself and its "::"
// children (trovik_lsp covers trovik_lsp::server, not trovik_lspx); the
// longest matching entry wins. Without any default entry the default is info.

#include <string>
#include <string_view>
#include <vector>

#include "lsp/logger/log_level.h"

namespace trovik::lsp {

class LogFilter {
 public:
  struct Directive {
    std::string target;
    LogLevel level;
  };

  LogFilter() = default;

  // Reads a filter text. Entries that cannot be read are skipped and listed
  // in ignored_entries().
  static LogFilter parse(std::string_view text);

  // The most verbose level that passes for `target`.
  LogLevel threshold(std::string_view target) const;

  bool enabled(LogLevel level, std::string_view target) const;

  LogLevel default_level() const { return default_level_; }
  const std::vector<Directive>& directives() const { return directives_; }
  const std::vector<std::string>& ignored_entries() const { return ignored_; }

 private:
  LogLevel default_level_ = LogLevel::info;
  std::vector<Directive> directives_;
  std::vector<std::string> ignored_;
};

}  // namespace trovik::lsp
