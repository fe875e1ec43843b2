#pragma once
// What validation records about a valid module, for the writer and later
// users: every expression's resolved type and each entry point's used globals.
// The validator owns and extends this record.

#include <cstdint>
#include <memory>
#include <vector>

namespace trovik::wgsl {

struct ValidationDetail;  // validator-owned data

struct EntryPointInfo {
    std::vector<std::uint32_t> used_globals;  // indices into Module::global_variables
};

struct ModuleInfo {
    std::vector<EntryPointInfo> entry_points;  // parallel to Module::entry_points
    std::shared_ptr<const ValidationDetail> detail;
};

}  // namespace trovik::wgsl
