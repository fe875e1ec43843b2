#pragma once
// The values of a module's constant expressions, by index. Most are
// scalars (a literal, a folded scalar expression), and each of those is
// kept in one 16-byte entry: its type, which alternative of ScalarValue it
// is and the value's bits. The rare composite value (a vector, matrix,
// array or struct) is kept whole beside the entries.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "wgsl/constant_value.h"

namespace trovik::wgsl {

class ConstantTable {
public:
    // Appends `value` and gives its index.
    std::uint32_t push_back(ConstantValue value);
    std::size_t size() const { return entries_.size(); }
    TypeHandle type(std::uint32_t index) const { return entries_[index].type; }
    // A copy of the value at `index`.
    ConstantValue get(std::uint32_t index) const;
    // The value at `index`: a composite where the table keeps it, a scalar
    // rebuilt at the end of `scratch`. The pointer stays valid while both
    // the table and that element of `scratch` are alive.
    const ConstantValue* find(std::uint32_t index, std::deque<ConstantValue>& scratch) const;

private:
    enum class Kind : std::uint32_t { Bool, Int, Float, Composite };
    struct Entry {
        TypeHandle type = 0;
        Kind kind = Kind::Bool;
        std::uint64_t bits = 0;  // the scalar's bits, or the composite's index in composites_
    };

    std::vector<Entry> entries_;
    std::deque<ConstantValue> composites_;
};

}  // namespace trovik::wgsl
