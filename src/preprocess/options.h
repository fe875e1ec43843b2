#pragma once
// The inputs of one preprocessor run.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "preprocess/limits.h"

namespace trovik::preprocess {

// Package name (compared byte for byte; the empty name is allowed) to the
// package's root folder.
using PackageMap = std::map<std::string, std::filesystem::path, std::less<>>;

// Defined name to value text.
using DefineMap = std::map<std::string, std::string, std::less<>>;

// Canonical path, in its native spelling, to the text that stands in for
// that file's contents on disk (the unsaved text of a file open in an
// editor). The texts are borrowed: they must outlive every run given them.
using OpenTextMap = std::unordered_map<std::filesystem::path::string_type, std::string_view>;

struct PreprocessOptions {
    PackageMap packages;
    DefineMap defines;  // predefined macros of the run, taken as they are
    // Files read from these texts instead of the disk, by canonical path.
    OpenTextMap open_texts;
    PreprocessLimits limits{};
};

}  // namespace trovik::preprocess
