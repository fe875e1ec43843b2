/*
 * Grows, fills and probes the open-addressing table declared in the header, using linear probing
 * over a power-of-two slot vector where a slot whose decl is kEmpty is free. Insertion first grows
 * the table so it stays at most half full. When a name is new, insertion also clears that name's
 * cache entry, so a cached miss cannot hide it.
 */
#include "wgsl/resolver/global_names.h"

#include <bit>

namespace trovik::wgsl {

void GlobalNames::reserve(std::size_t count) {
    // At most half full, so probe runs stay short.
    std::size_t wanted = std::bit_ceil(count * 2 + 16);
    if (wanted <= slots_.size()) return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(wanted, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.decl == kEmpty) continue;
        // Rehashing reuses the stored hashes, so it never calls name_of_.
        std::size_t i = s.hash & mask;
        while (slots_[i].decl != kEmpty) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// reserve(size) asks for bit_ceil(2 * size + 16) slots, more than double: 0 slots become 16, and
// 16 become 64.
void GlobalNames::grow() { reserve(slots_.size()); }

std::optional<std::uint32_t> GlobalNames::insert(std::string_view name, std::uint32_t decl) {
    // Growing before probing makes the index come from the final mask, and it always leaves a free
    // slot, which ends every probe loop.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::uint32_t hash = hash_of(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].decl != kEmpty; i = (i + 1) & mask)
        if (matches(slots_[i], hash, name)) return slots_[i].decl;
    slots_[i] = Slot{hash, decl};
    ++count_;
    // A name found missing before is there now.
    cache_[cache_index(hash)].length = 0;
    return std::nullopt;
}

std::optional<std::uint32_t> GlobalNames::find_in_table(std::uint32_t hash, std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    // A free slot ends the probe, which means the name is not in the table.
    for (std::size_t i = hash & mask; slots_[i].decl != kEmpty; i = (i + 1) & mask)
        if (matches(slots_[i], hash, name)) return slots_[i].decl;
    return std::nullopt;
}

}  // namespace trovik::wgsl
