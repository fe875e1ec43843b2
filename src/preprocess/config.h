#pragma once
// The configuration file "trovik.json": its records, loading and parsing,
// and the package map made from its packages.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "preprocess/options.h"

namespace trovik::preprocess {

// One named configuration: predefined macro name -> value text.
struct ConfigurationDef {
    DefineMap defines;

    friend bool operator==(const ConfigurationDef&, const ConfigurationDef&) = default;
};

// One package: its name (the first segment of an angle-bracketed include)
// and its root folder, absolute or relative to the workspace root, as
// written in the file.
struct PackageConfig {
    std::string name;
    std::string path;

    friend bool operator==(const PackageConfig&, const PackageConfig&) = default;
};

// Named configurations in the order in which the file first names them; a
// name given again replaces the value of its earlier entry in place, so
// every name stands once.
using ConfigurationList = std::vector<std::pair<std::string, ConfigurationDef>>;

// The entry named `name`, or nullptr.
const ConfigurationDef* find_configuration(const ConfigurationList& configurations, std::string_view name);

// The whole file.
struct TrovikConfig {
    std::vector<PackageConfig> packages;
    ConfigurationList configurations;

    friend bool operator==(const TrovikConfig&, const TrovikConfig&) = default;
};

// Why a configuration could not be loaded.
struct ConfigError {
    enum class Kind {
        read,   // the file is missing, unreadable or not valid UTF-8
        parse,  // the text is not a valid configuration
    };

    Kind kind = Kind::parse;
    std::error_code io_error;  // set for Kind::read
    std::string message;       // a displayable description

    friend bool operator==(const ConfigError&, const ConfigError&) = default;
};

// Reads and parses the file at `path`.
std::expected<TrovikConfig, ConfigError> load_config(const std::filesystem::path& path);

// Parses the text of a configuration file.
std::expected<TrovikConfig, ConfigError> parse_config(std::string_view text);

// The package map of `packages`, in list order (a later package replaces an
// earlier one of the same name): absolute paths as written, others joined
// to `base`.
PackageMap resolve_packages(const std::vector<PackageConfig>& packages, const std::filesystem::path& base);

// A package map with no entries.
PackageMap empty_packages();

}  // namespace trovik::preprocess
