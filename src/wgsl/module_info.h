#pragma once
// What validation records about a valid module, for the writer and later
// users: every expression's resolved type and each entry point's used globals.
// The validator owns and extends this record.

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
    // The resolved type of every expression, parallel to the syntax tree's
    // expressions (ModuleDetail::tree.expressions).
    std::vector<ExpressionType> expression_types;
    std::shared_ptr<const ValidationDetail> detail;
};

}  // namespace trovik::wgsl
