#pragma once
// The argument of an #include directive and its resolution to a path on
// disk: a quoted path is taken relative to the directory of the including
// file, an angle-bracketed one names a package by its first "/"-separated
// segment and a file below that package's root folder.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "preprocess/options.h"

namespace trovik::preprocess {

// The parsed argument: the text between the delimiters, byte for byte (not
// trimmed, no escapes), never empty.
struct IncludePath {
    enum class Kind { quoted, angle };

    Kind kind = Kind::quoted;
    std::string text;

    friend bool operator==(const IncludePath&, const IncludePath&) = default;
};

// Parses the text after the keyword (trimmed here again). Gives the message
// of the syntax error on failure. Whatever follows the closing delimiter is
// ignored.
std::expected<IncludePath, std::string> parse_include(std::string_view argument);

// Resolves `include` for a file processed under `including_file`, reading
// only the package map of `options`. The result is the joined path, not
// canonicalised, and it existed when it was checked. Gives the message to
// report at the directive's line on failure.
std::expected<std::filesystem::path, std::string> resolve_include(const IncludePath& include,
                                                                  const std::filesystem::path& including_file,
                                                                  const PreprocessOptions& options);

// The package rule alone: the trimmed text's part before its first "/"
// names the package, the rest is joined to the package's root folder.
// Nothing when there is no "/" or no such package. Tests no existence.
std::optional<std::filesystem::path> resolve_package_include(const PackageMap& packages, std::string_view include);

}  // namespace trovik::preprocess
