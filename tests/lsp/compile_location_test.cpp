/*
 * Tests the location helpers behind compile diagnostics: reading a line and column from an error
 * report's text, finding a position from span labels, mapping preprocessed lines back to their
 * files, and shaping LSP diagnostics from compile and preprocess errors. Each test calls a helper
 * directly over table-driven cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "lsp/compile.h"

namespace trovik::lsp {
namespace {

using preprocess::LineOrigin;

TEST(ParseErrorLocation, ReadsTheFirstUsableLocationLine) {
    struct Case {
        const char* report;
        std::optional<std::uint32_t> line;
        std::optional<std::uint32_t> column;
    };
    // Only lines that start, after optional blanks, with the marker and 'wgsl:' count, and the
    // first one whose line number reads wins. The line must be a plain or '+'-signed number within
    // uint32: 4294967295 reads and one more does not. A column that fails to read still leaves the
    // line set.
    const Case cases[] = {
        {"error: x\n  \u250C\u2500 wgsl:12:5\n  \u2502\n", 12, 5},
        {"error: x\n\u250C\u2500 wgsl:12\n", 12, std::nullopt},
        {"\u250C\u2500 wgsl:x:5\n\u250C\u2500 wgsl:7:2\n", 7, 2},          // unreadable line skipped
        {"\u250C\u2500 wgsl:+3:2", 3, 2},
        {"\u250C\u2500 wgsl:3:-2", 3, std::nullopt},                        // column does not read
        {"\u250C\u2500 wgsl:3:2:9", 3, 2},                                  // further parts ignored
        {"\u250C\u2500 wgsl:4294967295:1", 4294967295u, 1},
        {"\u250C\u2500 wgsl:4294967296:1", std::nullopt, std::nullopt},     // out of range
        {"\u250C\u2500 wgsl:-3:1", std::nullopt, std::nullopt},
        {"\u250C\u2500 wgsl: 3:1", std::nullopt, std::nullopt},
        {"\u250C\u2500 other:3:1\nerror", std::nullopt, std::nullopt},
        {"\r\n\t\u250C\u2500 wgsl:9:8\r\n", 9, 8},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const ReportLocation location = parse_error_location(c.report);
        EXPECT_EQ(location.line, c.line) << c.report;
        EXPECT_EQ(location.column, c.column) << c.report;
    }
}

TEST(SpanLocation, FirstSpanThatIsNotZeroZero) {
    const std::string text = "aaa\nbbb\n0123456789Xyz\n";
    const std::size_t third_line = 8;
    const auto at = [](std::uint32_t start, std::uint32_t end) { return wgsl::Label{{start, end}, ""}; };

    const std::vector<wgsl::Label> skip_empty = {at(0, 0), at(third_line + 10, third_line + 11)};
    ReportLocation location = span_location(text, skip_empty);
    EXPECT_EQ(location.line, 3u);
    EXPECT_EQ(location.column, 11u);

    const std::vector<wgsl::Label> zero_length = {at(5, 5)};  // zero length but not at 0
    location = span_location(text, zero_length);
    EXPECT_EQ(location.line, 2u);
    EXPECT_EQ(location.column, 2u);

    const std::vector<wgsl::Label> start_of_text = {at(0, 3)};
    location = span_location(text, start_of_text);
    EXPECT_EQ(location.line, 1u);
    EXPECT_EQ(location.column, 1u);

    const std::vector<wgsl::Label> only_empty = {at(0, 0), at(0, 0)};
    EXPECT_FALSE(span_location(text, only_empty).line);
    EXPECT_FALSE(span_location(text, {}).column);

    const std::vector<wgsl::Label> past_end = {at(1000, 1001)};  // clamped to the text
    location = span_location(text, past_end);
    EXPECT_EQ(location.line, 4u);
    EXPECT_EQ(location.column, 1u);
}

TEST(MapSourceLine, MapsCoveredLinesOnly) {
    const std::vector<std::filesystem::path> files = {"/w/main.wgsl", "/w/inc.wgsl"};
    const std::vector<LineOrigin> origin_list = {{0, 1}, {1, 14}, {7, 3}};
    const LineOrigins origins(origin_list);
    const SourceMap map{.files = files, .line_origins = origins.view(), .root_includes = {}, .expanded_lines = {}};

    MappedLine mapped = map_source_line(2, map);
    EXPECT_EQ(mapped.line, 14u);
    EXPECT_EQ(mapped.file, "/w/inc.wgsl");

    for (std::uint32_t unmapped : {0u, 3u /* file index out of range */, 4u /* beyond the origins */}) {
        mapped = map_source_line(unmapped, map);
        // An unmapped line comes back unchanged and without a file.
        EXPECT_EQ(mapped.line, unmapped);
        EXPECT_FALSE(mapped.file);
    }
}

TEST(ToLspDiagnostic, RangeFollowsWhatIsKnown) {
    struct Case {
        std::optional<std::string> file;
        std::optional<std::uint32_t> line;
        std::optional<std::uint32_t> column;
        Range range;
    };
    // One-based line and column become zero-based, and a missing column starts at character 0.
    // Without a file the range spans characters 0 to 1000 of the line; with nothing known it is
    // empty at the origin.
    const Case cases[] = {
        {"/w/a.wgsl", 14, 5, {{13, 4}, {13, 5}}},        // mapped: one character at the column
        {"/w/a.wgsl", 14, std::nullopt, {{13, 0}, {13, 1}}},
        {"/w/a.wgsl", 0, 0, {{0, 0}, {0, 1}}},           // zero saturates
        {std::nullopt, 12, 5, {{11, 0}, {11, 1000}}},    // unmapped: the whole line
        {std::nullopt, std::nullopt, std::nullopt, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        CompileDiagnostic input;
        input.message = "boom";
        input.file = c.file;
        input.line = c.line;
        input.column = c.column;
        const Diagnostic out = to_lsp_diagnostic(input);
        EXPECT_EQ(out.range, c.range);
        EXPECT_EQ(out.severity, DiagnosticSeverity::error);
        EXPECT_EQ(out.source, "trovik");
        EXPECT_EQ(out.message, "boom");
        nlohmann::json json;
        to_json(json, out);
        EXPECT_EQ(json.size(), 4u) << json.dump();  // range, severity, source, message only
    }
}

TEST(PreprocessErrorDiagnostic, MessagesAndLines) {
    const Diagnostic directive = preprocess_error_diagnostic(
        preprocess::DirectiveError{.file = "/w/inc.wgsl", .message = "unterminated #if", .line = 7, .include_chain = {}});
    EXPECT_EQ(directive.message, "unterminated #if");
    EXPECT_EQ(directive.range, (Range{{6, 0}, {6, 1000}}));

    const Diagnostic line_zero =
        preprocess_error_diagnostic(preprocess::DirectiveError{.file = "x", .message = "m", .line = 0, .include_chain = {}});
    EXPECT_EQ(line_zero.range, (Range{{0, 0}, {0, 1000}}));

    const Diagnostic circular = preprocess_error_diagnostic(preprocess::CircularIncludeError{.path = "/w/a.wgsl"});
    EXPECT_EQ(circular.message, "circular include: /w/a.wgsl");
    EXPECT_EQ(circular.range, (Range{{0, 0}, {0, 1000}}));

    const auto error = std::make_error_code(std::errc::no_such_file_or_directory);
    const Diagnostic io = preprocess_error_diagnostic(preprocess::IoError{.path = "/w/b.wgsl", .error = error});
    EXPECT_EQ(io.message, "I/O error reading /w/b.wgsl: " + error.message());
    EXPECT_EQ(io.range, (Range{{0, 0}, {0, 1000}}));
    EXPECT_EQ(io.source, "trovik");
}

}  // namespace
}  // namespace trovik::lsp
