/*
 * Binary-searches long_names_, which add() appends in id order, for the full length of a name
 * marked kLongName.
 */
#include "wgsl/templated_ident.h"

#include <algorithm>

namespace trovik::wgsl {

std::uint32_t TemplatedIdentTable::long_length(std::uint32_t id) const {
    const auto it = std::lower_bound(long_names_.begin(), long_names_.end(), id,
                                     [](const LongName& n, std::uint32_t v) { return n.id < v; });
    return it->length;
}

}  // namespace trovik::wgsl
