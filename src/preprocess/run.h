#pragma once
// The parts of a preprocessor run that the directive loop shares: the file
// registry and the error records.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "preprocess/path_list.h"
#include "preprocess/preprocess.h"
#include "preprocess/state.h"

namespace trovik::preprocess {

// The index of `path` in the registry (compared with same_path), registering
// it first when it is not there yet. `canonical` tells whether the path came
// from canonicalisation.
std::uint32_t file_index(PathList& files, const std::filesystem::path& path, bool canonical);

PreprocessError directive_error(const std::filesystem::path& file, std::uint32_t line, std::string message);
PreprocessError io_error(const std::filesystem::path& path, FileError error);

}  // namespace trovik::preprocess
