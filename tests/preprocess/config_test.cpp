/*
 * Tests parse_config, load_config and resolve_packages. parse_config takes strict JSON whose top
 * level is either an object with "packages", "manifestDir" and "configurations" keys or an array
 * holding the same values by position. It returns a TrovikConfig, or a ConfigError of kind parse.
 * load_config reads a file first and reports read failures, such as a missing file or invalid
 * UTF-8, with kind read. resolve_packages turns the package list into a PackageMap of paths joined
 * to a base directory.
 */
#include "preprocess/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preprocess/paths.h"
#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

namespace fs = std::filesystem;

// One accepted input and the TrovikConfig it must compare equal to.
struct LoadRow {
    std::string text;
    TrovikConfig expected;
};

// Builds a config with only packages set, leaving every other field defaulted.
TrovikConfig with_packages(std::vector<PackageConfig> packages) {
    TrovikConfig config;
    config.packages = std::move(packages);
    return config;
}

// Builds a config with only configurations set.
TrovikConfig with_configurations(ConfigurationList configurations) {
    TrovikConfig config;
    config.configurations = std::move(configurations);
    return config;
}

TEST(ParseConfig, AcceptedFiles) {
    // A package is an object, with extra keys ignored and keys in any order, or a two-string
    // array; duplicate names are both kept. Unknown top-level keys may repeat and hold any value.
    // Within defines and configuration names the later duplicate wins, as in "A": "2". A
    // configuration may also be a one-element array holding its defines map. manifestDir may be a
    // string or null.
    const std::vector<LoadRow> rows = {
        {"{}", {}},
        {"[]", {}},
        {" \t\r\n{}\r\n \t", {}},
        {R"({"packages": [{"name": "lib", "path": "libs/lib"}, {"path": "/abs", "name": ""}]})",
         with_packages({{"lib", "libs/lib"}, {"", "/abs"}})},
        {R"({"packages": [["lib", "libs/lib"]]})", with_packages({{"lib", "libs/lib"}})},
        {R"({"packages": [{"name": "a", "path": "p", "version": {"x": [1, 2, {"y": null}]}}]})",
         with_packages({{"a", "p"}})},
        {R"({"packages": [{"name": "a", "path": "C:\\libs"}]})", with_packages({{"a", "C:\\libs"}})},
        {R"({"packages": [{"name": "a", "path": "C:/libs"}]})", with_packages({{"a", "C:/libs"}})},
        {R"({"packages": [{"name": "a\u00e9", "path": "p"}]})", with_packages({{"a\xC3\xA9", "p"}})},
        {R"({"packages": [{"name": "a", "path": "1"}, {"name": "a", "path": "2"}]})",
         with_packages({{"a", "1"}, {"a", "2"}})},
        {R"({"manifestDir": "x"})", {}},
        {R"({"manifestDir": null})", {}},
        {R"({"Packages": [1, 2], "other": true, "other": null})", {}},  // unrecognised keys, repeats allowed
        {R"({"configurations": {"debug": {"defines": {"DEBUG": "1", "EMPTY": ""}}, "plain": {}, "arr": []}})",
         with_configurations({{"debug", {{{"DEBUG", "1"}, {"EMPTY", ""}}}}, {"plain", {}}, {"arr", {}}})},
        {R"({"configurations": {"c": [{"A": "1"}]}})", with_configurations({{"c", {{{"A", "1"}}}}})},
        {R"({"configurations": {"c": {"defines": {"A": "1", "A": "2", "": "e"}}, "c2": {}, "c2": {"defines": {"B": "b"}}}})",
         with_configurations({{"c", {{{"A", "2"}, {"", "e"}}}}, {"c2", {{{"B", "b"}}}}})},
        {R"({"configurations": {"c": {"defines": {"A": "x"}, "note": 5}}})",
         with_configurations({{"c", {{{"A", "x"}}}}})},
        {R"([[["n", "p"]], null, {"c": {}}])",
         [] {
             // The array form fills packages from element 0 and configurations from element 2;
             // element 1 here is null.
             TrovikConfig c = with_packages({{"n", "p"}});
             c.configurations = {{"c", {}}};
             return c;
         }()},
        {R"([[], "dir"])", {}},
        // Numbers a double cannot hold, where unrecognised values are skipped.
        {R"({"foo": 1e999, "bar": [-1e999, 1e-999, "1e999"], "packages": [{"name": "a", "path": "p", "v": 2E+400}]})",
         with_packages({{"a", "p"}})},
        // A lone surrogate escape is U+FFFD; a pair, and an escaped backslash before "u", stay.
        {R"({"packages": [{"name": "\ud800|\udc00|\ud83d\ude00|\\ud800", "path": "\uD83D"}]})",
         with_packages({{"\xEF\xBF\xBD|\xEF\xBF\xBD|\xF0\x9F\x98\x80|\\ud800", "\xEF\xBF\xBD"}})},
    };
    for (const LoadRow& row : rows) {
        auto config = parse_config(row.text);
        ASSERT_TRUE(config.has_value()) << row.text << ": " << config.error().message;
        EXPECT_EQ(*config, row.expected) << row.text;
    }
}

TEST(ParseConfig, RejectedFiles) {
    // Unlike unknown keys, known keys with the wrong type, null or a second occurrence are
    // refused. A package object needs exactly one string name and one string path, and an array
    // entry needs exactly two strings. Define values must be strings, a configuration array may
    // hold only one element, and the top-level array at most three. A BOM, comments, trailing
    // commas, trailing text, NUL, invalid UTF-8 and a malformed number are also refused.
    const std::vector<std::string> rows = {
        "",
        "  \n",
        "null",
        "1",
        "\"text\"",
        "\xEF\xBB\xBF{}",
        "{} // comment",
        "/* c */ {}",
        "{\"packages\": [],}",
        "{\"packages\": [1,]}",
        "{} {}",
        "{} x",
        "{",
        "{\"packages\": [{\"name\": \"a\", \"path\": \"C:\\libs\"}]}",  // "\l" is no JSON escape
        R"({"packages": null})",
        R"({"packages": {}})",
        R"({"packages": [], "packages": []})",
        R"({"packages": null, "packages": []})",
        R"({"packages": [{"name": "a"}]})",
        R"({"packages": [{"path": "p"}]})",
        R"({"packages": [{"name": 1, "path": "p"}]})",
        R"({"packages": [{"name": "a", "path": "p", "name": "b"}]})",
        R"({"packages": [["a"]]})",
        R"({"packages": [["a", "p", "x"]]})",
        R"({"packages": [[1, "p"]]})",
        R"({"packages": ["a"]})",
        R"({"manifestDir": 1})",
        R"({"manifestDir": {}})",
        R"({"manifestDir": true})",
        R"({"configurations": null})",
        R"({"configurations": []})",
        R"({"configurations": {"c": null}})",
        R"({"configurations": {"c": "x"}})",
        R"({"configurations": {"c": {"defines": null}}})",
        R"({"configurations": {"c": {"defines": []}}})",
        R"({"configurations": {"c": {"defines": {"A": 1}}}})",
        R"({"configurations": {"c": {"defines": {"A": true}}}})",
        R"({"configurations": {"c": {"defines": {"A": null}}}})",
        R"({"configurations": {"c": {"defines": {"A": {}}}}})",
        R"({"configurations": {"c": {"defines": {}, "defines": {}}}})",
        R"({"configurations": {"c": [{}, {}]}})",
        R"({"configurations": {}, "configurations": {}})",
        R"([[], null, {}, 1])",
        R"([null])",
        R"({"packages": 1e999})",         // out of range, and still no list
        R"({"x": 1e999.5})",
        std::string("{}\0", 3),
        std::string("{}\0 garbage", 11),
        "{\"packages\": [{\"name\": \"a\xC0\xAF\", \"path\": \"p\"}]}",
    };
    for (const std::string& text : rows) {
        auto config = parse_config(text);
        ASSERT_FALSE(config.has_value()) << text;
        // Every refusal has kind parse and a non-empty message.
        EXPECT_EQ(config.error().kind, ConfigError::Kind::parse) << text;
        EXPECT_FALSE(config.error().message.empty()) << text;
    }
}

TEST(ParseConfig, DeeplyNestedValuesDoNotCrash) {
    // The 100000 nested arrays are skipped under the unknown key "x" and give an empty config, but
    // are refused under "packages"; 100000 unclosed braces are refused. None of these may crash.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto skipped = parse_config("{\"x\": " + deep + "}");
    ASSERT_TRUE(skipped.has_value()) << skipped.error().message;
    EXPECT_EQ(*skipped, TrovikConfig{});
    EXPECT_FALSE(parse_config("{\"packages\": [" + deep + "]}").has_value());
    EXPECT_FALSE(parse_config(std::string(100000, '{')).has_value());
}

TEST(LoadConfig, ReadsTheFile) {
    testing_support::SourceTree tree;
    // tree.write returns the path of the file it created.
    auto loaded = load_config(tree.write("trovik.json", R"({"packages": [{"name": "lib", "path": "l"}]})"));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    EXPECT_EQ(*loaded, with_packages({{"lib", "l"}}));

    auto missing = load_config(tree.root() / "none.json");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ConfigError::Kind::read);
    // A read error keeps the underlying error code; a missing file gives
    // no_such_file_or_directory.
    EXPECT_EQ(missing.error().io_error, std::errc::no_such_file_or_directory);

    // A stray 0xFF byte in a file counts as a read error, even though invalid UTF-8 passed to
    // parse_config is a parse error.
    auto invalid = load_config(tree.write("bad.json", "{\"x\": \"\xFF\"}"));
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().kind, ConfigError::Kind::read);

    // A readable file holding malformed JSON is a parse error.
    auto malformed = load_config(tree.write("broken.json", "{"));
    ASSERT_FALSE(malformed.has_value());
    EXPECT_EQ(malformed.error().kind, ConfigError::Kind::parse);
}

TEST(ResolvePackages, RelativePathsJoinTheBase) {
    EXPECT_TRUE(empty_packages().empty());
#ifdef _WIN32
    const fs::path base = "C:\\proj";
    const PackageMap map = resolve_packages(
        {{"rel", "libs/core"}, {"abs", "D:\\libs\\core"}, {"rooted", "\\x"}, {"empty", ""}, {"unc", "\\\\srv\\sh\\l"}},
        base);
    // On Windows a relative path is appended to the base with mixed separators; a drive path and a
    // UNC path are kept; "\x" takes the base's drive; an empty path gives the base with a trailing
    // separator.
    EXPECT_EQ(map.at("rel").native(), fs::path("C:\\proj\\libs/core").native());
    EXPECT_EQ(map.at("abs").native(), fs::path("D:\\libs\\core").native());
    EXPECT_EQ(map.at("rooted").native(), fs::path("C:\\x").native());
    EXPECT_EQ(map.at("empty").native(), fs::path("C:\\proj\\").native());
    EXPECT_EQ(map.at("unc").native(), fs::path("\\\\srv\\sh\\l").native());
#else
    const fs::path base = "/proj";
    const PackageMap map =
        resolve_packages({{"rel", "libs/core"}, {"abs", "/libs/core"}, {"empty", ""}, {"", "unnamed"}}, base);
    EXPECT_EQ(map.at("rel"), fs::path("/proj/libs/core"));
    EXPECT_EQ(map.at("abs"), fs::path("/libs/core"));
    // The empty path is checked with same_path rather than ==.
    EXPECT_TRUE(same_path(map.at("empty"), base));
    // The empty name is an ordinary key.
    EXPECT_EQ(map.at(""), fs::path("/proj/unnamed"));
#endif
    // The later of two packages with the same name wins.
    const PackageMap twice = resolve_packages({{"a", "one"}, {"a", "two"}}, base);
    // The second "a" replaces the first, leaving one entry joined from "two".
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice.at("a"), join_path(base, "two"));
}

}  // namespace
}  // namespace trovik::preprocess
