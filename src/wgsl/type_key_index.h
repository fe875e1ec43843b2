#pragma once
// The type arena's lookup from a type's key (the byte string that is equal
// for two types exactly when they are the same type) to its handle. An
// open-addressing table of small slots (hash, handle, where the key is) over
// one pool holding a copy of every key: a lookup reads one slot and compares
// against the pool only when the hashes agree. Table and pool stay small and
// dense, so that interning in a large module does not chase one heap node
// per type, and dropping the index frees two blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovik::wgsl {

class TypeKeyIndex {
public:
    // The handle stored for `key`, if any.
    std::optional<std::uint32_t> find(std::string_view key) const;
    // Stores `handle` for `key`, which must not be there yet.
    void insert(std::string_view key, std::uint32_t handle);

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t handle = kEmpty;
        std::uint32_t offset = 0;  // the key in `pool_`
        std::uint32_t size = 0;
    };
    static std::uint32_t hash_of(std::string_view key);
    void grow();

    std::vector<Slot> slots_;  // size is zero or a power of two, at most half full
    std::string pool_;
    std::size_t count_ = 0;
};

}  // namespace trovik::wgsl
