#pragma once
// Conversions between paths and UTF-8 text that never throw: a path that is
// not valid Unicode is shown with U+FFFD in place of each bad sequence, and
// text that is not valid UTF-8 becomes a path the same way.

#include <filesystem>
#include <string>
#include <string_view>

namespace trovik::lsp {

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// The path as UTF-8 text.
std::string path_text(const std::filesystem::path& path);

// The path whose text is the UTF-8 `text`.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace trovik::lsp
