#pragma once
// Reading whole source files as UTF-8 text: the one reader of every file
// that the server opens (includes, the configuration file, saved and
// opened documents, definition targets).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace trovik::preprocess {

// The largest file the reader accepts.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{64} * 1024 * 1024;

// A failed file operation: the platform's error and, for a file that the
// reader refused, the reason shown instead of the error's own text.
struct FileError {
    std::error_code code;
    std::string reason;

    FileError() = default;
    FileError(std::error_code error) : code(error) {}  // NOLINT: a platform error as it is
    FileError(std::error_code error, std::string why) : code(error), reason(std::move(why)) {}

    std::string message() const { return reason.empty() ? code.message() : reason; }
    explicit operator bool() const { return static_cast<bool>(code); }

    friend bool operator==(const FileError&, const FileError&) = default;
};

// The whole contents of the file at `path`, following symbolic links. Only
// a regular file of at most `max_bytes` bytes is read; anything else is
// refused before it is opened, so that a FIFO or a device never blocks or
// floods the reader: "not a regular file", or "file too large: N bytes,
// limit 64 MiB". A folder gives std::errc::is_a_directory, contents that are
// not valid UTF-8 std::errc::illegal_byte_sequence, any other failure the
// platform's error.
std::expected<std::string, FileError> read_text_file(const std::filesystem::path& path,
                                                     std::uint64_t max_bytes = kMaxFileBytes);

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequences.
bool is_valid_utf8(std::string_view text);

}  // namespace trovik::preprocess
