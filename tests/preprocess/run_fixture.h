#pragma once
// A folder of source files written by a test into the temporary directory
// and removed again when the test ends.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace trovik::preprocess::testing_support {

class SourceTree {
public:
    SourceTree() {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("trovik-run-" + std::to_string(random()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_);
        root_ = std::filesystem::canonical(root_);
    }
    ~SourceTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Writes `contents` to `relative` below the root and gives its path.
    std::filesystem::path write(std::string_view relative, std::string_view contents) const {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return path;
    }

private:
    std::filesystem::path root_;
};

}  // namespace trovik::preprocess::testing_support
