#pragma once
// The module-scope names of a module, each mapped to the position of its
// declaration. An open-addressing table of 8-byte slots (hash,
// declaration): a lookup reads one slot and compares the spelling only when
// the hashes agree. The table keeps no copy of the names: the spelling of a
// declaration's name is asked of the owner (the resolver reads it from the
// source text), so the table stays small and dense and lookups in a large
// module do not chase scattered nodes.
//
// In front of the table sits a small direct-mapped cache of recent lookups,
// found or not, with the name spelled out in the entry. Uses of module-scope
// names cluster (a function reads the same few globals again and again), and
// once a module is large the table and the spellings in the source no longer
// sit in the processor's cache: a hit answers from the one entry.

#include <array>
#include <cstdint>
#include <cstring>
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
    std::optional<std::uint32_t> find(std::string_view name) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint32_t hash = hash_of(name);
        if (name.empty() || name.size() > kCachedNameMax) return find_in_table(hash, name);
        CachedLookup& cached = cache_[cache_index(hash)];
        if (cached.hash == hash && cached.length == name.size() &&
            std::memcmp(cached.text.data(), name.data(), name.size()) == 0) {
            if (cached.decl == kEmpty) return std::nullopt;
            return cached.decl;
        }
        const auto found = find_in_table(hash, name);
        remember(cached, hash, name, found.value_or(kEmpty));
        return found;
    }
    // Puts `name`, inserted for `decl`, in front of the table: a walk that
    // reaches a declaration is about to see it used nearby, and the first
    // use then does not look in the table.
    void expect(std::string_view name, std::uint32_t decl) {
        if (name.empty() || name.size() > kCachedNameMax) return;
        const std::uint32_t hash = hash_of(name);
        remember(cache_[cache_index(hash)], hash, name, decl);
    }

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t decl = kEmpty;
    };
    bool matches(const Slot& slot, std::uint32_t hash, std::string_view name) const {
        return slot.hash == hash && name_of_(slot.decl) == name;
    }
    static std::uint32_t hash_of(std::string_view name) {
        // FNV-1a: names are short, and the low bits pick the slot.
        std::uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    std::optional<std::uint32_t> find_in_table(std::uint32_t hash, std::string_view name) const;
    struct CachedLookup;
    static void remember(CachedLookup& cached, std::uint32_t hash, std::string_view name, std::uint32_t decl) {
        cached.hash = hash;
        cached.decl = decl;
        cached.length = static_cast<std::uint8_t>(name.size());
        std::memcpy(cached.text.data(), name.data(), name.size());
    }
    void grow();

    // A cached lookup: the name (1 to kCachedNameMax bytes; length 0 marks an
    // unused entry) and the declaration found for it, kEmpty when none was.
    static constexpr std::size_t kCachedNameMax = 22;
    static constexpr std::size_t kCacheEntries = 256;
    struct CachedLookup {
        std::uint32_t hash = 0;
        std::uint32_t decl = kEmpty;
        std::uint8_t length = 0;
        std::array<char, kCachedNameMax + 1> text{};
    };
    // The high bits pick the entry, so names that share a table slot
    // neighbourhood do not also share an entry.
    static std::size_t cache_index(std::uint32_t hash) { return hash >> 24; }

    std::function<std::string_view(std::uint32_t)> name_of_;
    std::vector<Slot> slots_;  // size is zero or a power of two
    std::size_t count_ = 0;
    // Lookups do not change what the table answers, so a const find may fill it.
    mutable std::array<CachedLookup, kCacheEntries> cache_{};
};

}  // namespace trovik::wgsl
