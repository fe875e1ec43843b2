#pragma once
// The frame of a preprocessor run that the directive loop calls back into:
// processing an included file, the file registry and the error records.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "preprocess/preprocess.h"
#include "preprocess/state.h"

namespace trovik::preprocess {

// Runs one file through the directive loop: a file that executed
// "#pragma once" is skipped, a file already being processed is a circular
// include, and the file is read from disk as UTF-8 text.
std::expected<void, PreprocessError> process_file(PreprocessState& state, const std::filesystem::path& path);

// The index of `path` in the registry (compared with same_path), registering
// it first when it is not there yet.
std::uint32_t file_index(std::vector<std::filesystem::path>& files, const std::filesystem::path& path);

PreprocessError directive_error(const std::filesystem::path& file, std::uint32_t line, std::string message);
PreprocessError io_error(const std::filesystem::path& path, std::error_code error);

// True when `paths` holds the same path as `path` (same_path).
bool contains_path(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path);

}  // namespace trovik::preprocess
