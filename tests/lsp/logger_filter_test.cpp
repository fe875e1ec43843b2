/*
 * Tests the log filter's parsing and level decisions, the log style parser, and the installed
 * logger's output format. Filter strings are comma-separated entries: a bare level, a target=level
 * pair or a bare target. The table shows that an empty filter lets info through but not debug,
 * that level names are read without regard to case, and that a target matches itself or any "::"
 * descendant, with the longest matching target deciding.
 */
#include "lsp/logger/log_filter.h"

#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "lsp/logger/logger.h"

namespace trovik::lsp {
namespace {

TEST(LogFilter, DecidesByLevelAndLongestMatchingTarget) {
  struct Case {
    const char* filter;
    LogLevel level;
    const char* target;
    bool passes;
  };
  // The case "trovik_lsp::server=error,trovik_lsp=trace" shows that entry order does not pick the
  // target, only its length does, so server info stays blocked even though trace comes later.
  const Case cases[] = {
      {"", LogLevel::info, "trovik_lsp", true},
      {"", LogLevel::debug, "trovik_lsp", false},
      {"error", LogLevel::info, "trovik_lsp", false},
      {"error", LogLevel::error, "trovik_lsp", true},
      {"OFF", LogLevel::error, "trovik_lsp", false},
      {"Trace", LogLevel::trace, "x", true},
      {"trovik_lsp=debug", LogLevel::debug, "trovik_lsp", true},
      {"trovik_lsp=debug", LogLevel::debug, "trovik_lsp::server", true},
      {"trovik_lsp=debug", LogLevel::debug, "trovik_lspx", false},  // not a "::" child
      {"trovik_lsp=debug", LogLevel::debug, "other", false},
      {"warn,trovik_lsp::server=trace", LogLevel::info, "trovik_lsp", false},
      {"warn,trovik_lsp::server=trace", LogLevel::trace, "trovik_lsp::server::inner", true},
      {"trovik_lsp=off,trovik_lsp::workspace=info", LogLevel::info, "trovik_lsp::workspace", true},
      {"trovik_lsp=off,trovik_lsp::workspace=info", LogLevel::error, "trovik_lsp::server", false},
      {"trovik_lsp::server=error,trovik_lsp=trace", LogLevel::info, "trovik_lsp::server", false},
      {"trovik_lsp", LogLevel::trace, "trovik_lsp::server", true},  // bare target: every level
      {" debug , ", LogLevel::debug, "a", true},
      {"a=loud,info", LogLevel::info, "a", true},  // bad entry skipped
      {"a=error,a=trace", LogLevel::trace, "a", true},  // later entry for a target wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogFilter::parse(c.filter).enabled(c.level, c.target), c.passes)
        << "\"" << c.filter << "\" " << log_level_label(c.level) << " " << c.target;
  }
}

// Entries with an unknown level or an empty target are kept in order for reporting, while the good
// entries around them still take effect.
TEST(LogFilter, ListsEntriesItCouldNotRead) {
  auto filter = LogFilter::parse("info,x=loud,=debug,y=warn");
  EXPECT_EQ(filter.ignored_entries(), (std::vector<std::string>{"x=loud", "=debug"}));
  EXPECT_EQ(filter.threshold("y"), LogLevel::warn);
}

TEST(LogStyle, OnlyAlwaysAndNeverAreRecognised) {
  EXPECT_EQ(parse_log_style("always"), LogStyle::always);
  EXPECT_EQ(parse_log_style("never"), LogStyle::never);
  // Matching is case-sensitive: anything but the two exact words falls back to automatic.
  EXPECT_EQ(parse_log_style("Always"), LogStyle::automatic);
  EXPECT_EQ(parse_log_style(""), LogStyle::automatic);
}

TEST(Logger, WritesTimeLevelTargetAndMessageForRecordsThatPass) {
  std::ostringstream out;
  install_logger(LogFilter::parse("info,trovik_lsp::server=error"),
                 std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
  // Only the first and third records pass: the server target is limited to error, so the info
  // record under it is dropped.
  log_info("trovik_lsp", "trovik LSP server starting...");
  log_info("trovik_lsp::server", "dropped {}", 1);
  log_error("trovik_lsp::server", "Server error: {}", "boom");
  // Once the logger is uninstalled, records reach no sink, so exactly two lines must be in the
  // stream.
  uninstall_logger();
  log_error("trovik_lsp", "after uninstall");

  std::istringstream lines(out.str());
  std::string first, second, rest;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, rest));
  for (std::string* line : {&first, &second}) {
    if (line->ends_with('\r')) line->pop_back();  // the line end on Windows
  }
  // 2026-12-15T11:30:00.123Z INFO  [trovik_lsp] trovik LSP server starting...
  ASSERT_GE(first.size(), 25u);
  // These are fixed offsets of a UTC timestamp with milliseconds, 24 characters wide; the level
  // after it is padded to five characters.
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[10], 'T');
  EXPECT_EQ(first[19], '.');
  EXPECT_EQ(first[23], 'Z');
  EXPECT_EQ(first.substr(24), " INFO  [trovik_lsp] trovik LSP server starting...");
  EXPECT_EQ(second.substr(24), " ERROR [trovik_lsp::server] Server error: boom");
}

}  // namespace
}  // namespace trovik::lsp
