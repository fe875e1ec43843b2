/*
 * Maps key strings to handles with a linear-probing table whose slots point into one shared key
 * pool. A lookup probes from the hashed slot until it reaches an empty one. An insert grows the
 * table first, so it stays at most half full.
 */
#include "wgsl/type_key_index.h"

namespace trovik::wgsl {

std::uint32_t TypeKeyIndex::hash_of(std::string_view key) {
    // FNV-1a: keys are short, and the low bits pick the slot.
    std::uint32_t h = 2166136261u;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Folding the high bits down matters because only the low bits choose the slot.
    return h ^ (h >> 15);
}

std::optional<std::uint32_t> TypeKeyIndex::find(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint32_t hash = hash_of(key);
    const std::size_t mask = slots_.size() - 1;
    // The probe always ends because growth keeps at least half of the slots empty.
    for (std::size_t i = hash & mask; slots_[i].handle != kEmpty; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.hash == hash && s.size == key.size() && std::string_view(pool_).substr(s.offset, s.size) == key)
            return s.handle;
    }
    return std::nullopt;
}

void TypeKeyIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    // Starts at 64 slots and then doubles. Stored hashes are reused and the pool is left as it is,
    // so key offsets stay valid.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.handle == kEmpty) continue;
        std::size_t i = s.hash & mask;
        while (slots_[i].handle != kEmpty) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TypeKeyIndex::insert(std::string_view key, std::uint32_t handle) {
    // With 32 keys in 64 slots, for example, the 33rd insert gives 66 > 64, and the table doubles
    // before the probe.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::uint32_t hash = hash_of(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].handle != kEmpty) i = (i + 1) & mask;
    slots_[i] = Slot{hash, handle, static_cast<std::uint32_t>(pool_.size()), static_cast<std::uint32_t>(key.size())};
    pool_.append(key);
    ++count_;
}

}  // namespace trovik::wgsl
