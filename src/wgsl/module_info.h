#pragma once
// What validation records about a valid module, for the writer and later
// users: each entry point's used globals. The resolved type of every
// expression is the module's (ModuleDetail::expression). The validator owns
// and extends this record.

#include <cstdint>
#include <memory>
#include <vector>

#include "wgsl/types.h"

namespace trovik::wgsl {

struct ValidationDetail;  // validator-owned data

struct EntryPointInfo {
    // Indices into Module::global_variables of the globals the entry point
    // or a function it calls names, ascending.
    std::vector<std::uint32_t> used_globals;
};

struct ModuleInfo {
    std::vector<EntryPointInfo> entry_points;  // parallel to Module::entry_points
    std::shared_ptr<const ValidationDetail> detail;
};

}  // namespace trovik::wgsl
