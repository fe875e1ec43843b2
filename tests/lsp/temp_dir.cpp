/*
 * Creates a uniquely named folder under the system temporary folder, writes test files into it
 * after making their parent folders, and removes it with its contents on destruction.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <string>

namespace trovik::lsp::testing {

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("trovik-lsp-test-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns false when the name already exists, so a clash just draws
        // another random name.
        if (std::filesystem::create_directory(path_, error)) break;
    }
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative, std::string_view text) const {
    const std::filesystem::path full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full;
}

}  // namespace trovik::lsp::testing
