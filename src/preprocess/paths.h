#pragma once
// Path helpers shared by the preprocessor and the language server. They
// follow the platform's path rules (on Windows both "/" and "\" separate
// components, and drive, network and verbatim prefixes are honoured) and
// look nothing up on disk except where the name says so.

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

namespace trovik::preprocess {

// True when both paths have the same list of components: repeated
// separators, a "." component after the first one and a trailing separator
// make no difference; letters are compared exactly; ".." stays a component.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The path without its last component. A bare file name gives the empty
// path. An empty path, or one that is only a root, a drive or a network
// prefix ("/", "C:\", "C:", "\\server\share"), has no directory.
std::optional<std::filesystem::path> parent_directory(const std::filesystem::path& p);

// The platform's path join: `b` appended to `a` with one separator, `b`
// replacing `a` when it is absolute or carries a prefix, and a rooted `b`
// keeping only the drive of `a`. A verbatim `a` (\\?\...) takes `b`
// component by component so the result stays a valid verbatim path.
std::filesystem::path join_path(const std::filesystem::path& a, const std::filesystem::path& b);

// True when the path is absolute by the platform's rule (on Windows: a
// drive, network or verbatim prefix together with a root).
bool is_absolute_path(const std::filesystem::path& p);

// The canonical form of an existing path (symbolic links resolved). On
// Windows the result is a plain path with backslashes, without the
// verbatim prefix (\\?\).
std::expected<std::filesystem::path, std::error_code> canonical_path(const std::filesystem::path& p);

// True when the path's metadata can be queried (symbolic links followed);
// true for folders as well as files.
bool path_exists(const std::filesystem::path& p);

}  // namespace trovik::preprocess
