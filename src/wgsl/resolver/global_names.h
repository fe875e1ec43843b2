#pragma once
// The module-scope names of a module, each mapped to the position of its
// declaration. An open-addressing table of small slots (hash, declaration,
// where the spelling is) over one pool holding a copy of every name: a
// lookup reads one slot and compares against the pool only when the hashes
// agree. Table and pool stay small and dense, so lookups in a large module
// do not chase scattered nodes or the far-away declaration text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovik::wgsl {

class GlobalNames {
public:
    // Sizes the table for `count` names (more still fit; it grows).
    void reserve(std::size_t count);
    // Adds `name` for declaration `decl`; when the name is already there,
    // leaves the table as it is and returns the earlier declaration.
    std::optional<std::uint32_t> insert(std::string_view name, std::uint32_t decl);
    std::optional<std::uint32_t> find(std::string_view name) const;

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t decl = kEmpty;
        std::uint32_t offset = 0;  // the name in `pool_`
        std::uint32_t size = 0;
    };
    bool matches(const Slot& slot, std::uint32_t hash, std::string_view name) const {
        return slot.hash == hash && slot.size == name.size() &&
               std::string_view(pool_).substr(slot.offset, slot.size) == name;
    }
    static std::uint32_t hash_of(std::string_view name);
    void grow();

    std::vector<Slot> slots_;  // size is zero or a power of two
    std::string pool_;
    std::size_t count_ = 0;
};

}  // namespace trovik::wgsl
