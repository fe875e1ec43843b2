#pragma once
// The names of a declaration's parameters or members seen so far, to find
// a repeated one: a scan while there are few, a hash set past that, so that
// the common small declaration allocates nothing.

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace trovik::wgsl {

class NameSet {
public:
    // `count` bounds the number of names that will be inserted.
    explicit NameSet(std::size_t count) : hashed_(count > kScanned) {
        if (hashed_) set_.reserve(count);
    }
    // Adds `name`; false when it is already in the set.
    bool insert(std::string_view name) {
        if (hashed_) return set_.insert(name).second;
        for (std::size_t i = 0; i < size_; ++i)
            if (scanned_[i] == name) return false;
        scanned_[size_++] = name;
        return true;
    }

private:
    static constexpr std::size_t kScanned = 16;
    bool hashed_;
    std::size_t size_ = 0;
    std::array<std::string_view, kScanned> scanned_;
    std::unordered_set<std::string_view> set_;
};

}  // namespace trovik::wgsl
