/*
 * Stores each constant as a compact Entry and keeps composites whole in a side deque, rebuilding
 * values on read. push_back picks the kind from the value's contents and packs a scalar into the
 * entry's bits. get undoes the packing with bit_cast. find returns composites in place and
 * rebuilds scalars into the caller's scratch.
 */
#include "wgsl/constant_table.h"

#include <bit>
#include <utility>

namespace trovik::wgsl {

std::uint32_t ConstantTable::push_back(ConstantValue value) {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    Entry entry;
    entry.type = value.type;
    // Components are checked first, so a value with components is stored as a composite whatever
    // its scalar holds.
    if (!value.components.empty()) {
        entry.kind = Kind::Composite;
        entry.bits = composites_.size();
        composites_.push_back(std::move(value));
    } else if (const bool* b = std::get_if<bool>(&value.scalar)) {
        entry.kind = Kind::Bool;
        entry.bits = *b ? 1 : 0;
    } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value.scalar)) {
        entry.kind = Kind::Int;
        // bit_cast keeps a negative value's bits exactly: -1 is stored as all ones, and get gives
        // back -1.
        entry.bits = std::bit_cast<std::uint64_t>(*i);
    } else {
        entry.kind = Kind::Float;
        // The last branch takes the double alternative; std::get throws if the scalar holds
        // anything else.
        entry.bits = std::bit_cast<std::uint64_t>(std::get<double>(value.scalar));
    }
    entries_.push_back(entry);
    return index;
}

ConstantValue ConstantTable::get(std::uint32_t index) const {
    const Entry& entry = entries_[index];
    switch (entry.kind) {
        case Kind::Composite: return composites_[entry.bits];
        case Kind::Bool: return ConstantValue{entry.type, entry.bits != 0, {}};
        case Kind::Int: return ConstantValue{entry.type, std::bit_cast<std::int64_t>(entry.bits), {}};
        case Kind::Float: return ConstantValue{entry.type, std::bit_cast<double>(entry.bits), {}};
    }
    // Reached only for a Kind outside the enum.
    return ConstantValue{};
}

const ConstantValue* ConstantTable::find(std::uint32_t index, std::deque<ConstantValue>& scratch) const {
    const Entry& entry = entries_[index];
    // A composite is returned from the table itself, so scratch grows only for scalars.
    if (entry.kind == Kind::Composite) return &composites_[entry.bits];
    return &scratch.emplace_back(get(index));
}

}  // namespace trovik::wgsl
