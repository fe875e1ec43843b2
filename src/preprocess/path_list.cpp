/*
 * Keeps paths in insertion order, indexing canonical ones by their native text and listing the
 * positions of the rest. push_back and pop_back keep all four members in step, last in, first out.
 */
#include "preprocess/path_list.h"

#include <utility>

#include "preprocess/paths.h"

namespace trovik::preprocess {

std::optional<std::size_t> PathList::find(const std::filesystem::path& path, bool canonical) const {
    // A non-canonical query may be spelled unlike any stored entry, so it is compared with every
    // entry.
    if (!canonical) {
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            if (same_path(paths_[i], path)) return i;
        }
        return std::nullopt;
    }
    if (const auto it = canonical_index_.find(path.native()); it != canonical_index_.end()) return it->second;
    for (const std::size_t i : other_indices_) {
        if (same_path(paths_[i], path)) return i;
    }
    return std::nullopt;
}

void PathList::push_back(std::filesystem::path path, bool canonical) {
    const std::size_t index = paths_.size();
    if (canonical) {
        canonical_index_.emplace(path.native(), index);
    } else {
        other_indices_.push_back(index);
    }
    paths_.push_back(std::move(path));
    canonical_.push_back(canonical);
}

void PathList::pop_back() {
    const std::size_t index = paths_.size() - 1;
    if (canonical_[index]) {
        canonical_index_.erase(paths_[index].native());
    } else {
        // Indices are pushed in increasing order, so the last entry's index is the last one in
        // other_indices_.
        other_indices_.pop_back();
    }
    paths_.pop_back();
    canonical_.pop_back();
}

}  // namespace trovik::preprocess
