#pragma once
// Reading whole source files as UTF-8 text.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace trovik::preprocess {

// The whole contents of the file at `path`. A file that cannot be opened or
// read (a folder included) gives the platform's error; contents that are not
// valid UTF-8 give std::errc::illegal_byte_sequence.
std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path);

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequences.
bool is_valid_utf8(std::string_view text);

}  // namespace trovik::preprocess
