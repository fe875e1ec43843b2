#pragma once
// The inputs of one preprocessor run.

#include <filesystem>
#include <map>
#include <string>

namespace trovik::preprocess {

// Package name (compared byte for byte; the empty name is allowed) to the
// package's root folder.
using PackageMap = std::map<std::string, std::filesystem::path, std::less<>>;

// Defined name to value text.
using DefineMap = std::map<std::string, std::string, std::less<>>;

struct PreprocessOptions {
    PackageMap packages;
    DefineMap defines;  // predefined macros of the run, taken as they are
};

}  // namespace trovik::preprocess
