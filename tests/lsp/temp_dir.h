#pragma once
// Temporary folders for tests that need files on disk.

#include <filesystem>
#include <string_view>

namespace trovik::lsp::testing {

// A fresh empty folder under the system's temporary folder, removed when the
// value goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to `relative` (folders made as needed); gives the path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view text) const;

private:
    std::filesystem::path path_;
};

}  // namespace trovik::lsp::testing
