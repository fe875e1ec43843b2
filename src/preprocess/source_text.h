#pragma once
// The text of a source file for a run: the open text that the caller gave
// for it, or the file read from disk.

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "preprocess/file_io.h"
#include "preprocess/options.h"

namespace trovik::preprocess {

// The contents of the file at the canonical `path`: a copy of
// `options.open_texts`'s entry for it when there is one, otherwise the file
// read from disk as UTF-8 text (see read_text_file).
std::expected<std::string, FileError> read_source_text(const PreprocessOptions& options,
                                                       const std::filesystem::path& path);

}  // namespace trovik::preprocess
