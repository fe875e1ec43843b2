#pragma once
// An ordered list of distinct paths compared with same_path, with a fast
// lookup for the paths that a run canonicalised.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace trovik::preprocess {

// Canonical paths are spelled one way only, so for two canonical paths
// same_path reduces to equal text; those are found with one hash lookup.
// Every other path (only the root name of an in-memory text is one) is
// compared with same_path. This keeps long include chains linear.
class PathList {
public:
    // The position of the entry that is the same path as `path`, if any.
    // `canonical` tells whether `path` came from canonicalisation.
    std::optional<std::size_t> find(const std::filesystem::path& path, bool canonical) const;
    bool contains(const std::filesystem::path& path, bool canonical) const {
        return find(path, canonical).has_value();
    }

    // Appends `path`, which must not be in the list yet.
    void push_back(std::filesystem::path path, bool canonical);
    // Removes the last entry.
    void pop_back();

    std::size_t size() const noexcept { return paths_.size(); }
    const std::vector<std::filesystem::path>& paths() const noexcept { return paths_; }
    std::vector<std::filesystem::path> take() && { return std::move(paths_); }

private:
    std::vector<std::filesystem::path> paths_;
    std::vector<bool> canonical_;
    std::unordered_map<std::filesystem::path::string_type, std::size_t> canonical_index_;
    std::vector<std::size_t> other_indices_;
};

}  // namespace trovik::preprocess
