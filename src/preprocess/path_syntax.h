#pragma once
// The text-level rules behind the path helpers of paths.h, for either path
// style, so that both rule sets can be exercised on any host. Paths are
// UTF-8 byte strings here.
//
// Windows style: "/" and "\" both separate components, except inside a
// verbatim path (\\?\...), where only "\" does. A path may start with a
// prefix: a drive ("C:"), a network share ("\\server\share"), a device
// ("\\.\name") or a verbatim form ("\\?\C:", "\\?\UNC\server\share",
// "\\?\name"). Every prefix except a bare drive implies a root.

#include <optional>
#include <string>
#include <string_view>

namespace trovik::preprocess::path_syntax {

enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle native_style = PathStyle::windows;
#else
inline constexpr PathStyle native_style = PathStyle::posix;
#endif

bool same_path(std::string_view a, std::string_view b, PathStyle style);
std::optional<std::string> parent_directory(std::string_view p, PathStyle style);
std::string join_path(std::string_view a, std::string_view b, PathStyle style);
bool is_absolute_path(std::string_view p, PathStyle style);

}  // namespace trovik::preprocess::path_syntax
