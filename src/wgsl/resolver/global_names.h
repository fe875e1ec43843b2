#pragma once
// The module-scope names of a module, each mapped to the position of its
// declaration. An open-addressing table of 8-byte slots (hash,
// declaration): a lookup reads one slot and compares the spelling only when
// the hashes agree. The table keeps no copy of the names: the spelling of a
// declaration's name is asked of the owner (the resolver reads it from the
// source text), so the table stays small and dense and lookups in a large
// module do not chase scattered nodes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace trovik::wgsl {

class GlobalNames {
public:
    // `name_of(decl)` gives the spelling of the name inserted for `decl`.
    explicit GlobalNames(std::function<std::string_view(std::uint32_t)> name_of) : name_of_(std::move(name_of)) {}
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
    };
    bool matches(const Slot& slot, std::uint32_t hash, std::string_view name) const {
        return slot.hash == hash && name_of_(slot.decl) == name;
    }
    static std::uint32_t hash_of(std::string_view name);
    void grow();

    std::function<std::string_view(std::uint32_t)> name_of_;
    std::vector<Slot> slots_;  // size is zero or a power of two
    std::size_t count_ = 0;
};

}  // namespace trovik::wgsl
