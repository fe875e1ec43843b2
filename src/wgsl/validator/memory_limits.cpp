// The size limits of the private and workgroup address spaces: the
// variables of each that one entry point uses (through the functions it
// calls too) may take at most 8192 and 16384 bytes together. Arrays and
// buffers sized by an override count as empty here; their size is known
// only when the pipeline is created.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "wgsl/layout.h"
#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {
namespace {

struct Limit {
    AddressSpace space;
    std::string_view name;
    std::uint64_t bytes;
};

constexpr Limit kLimits[] = {
    {AddressSpace::Private, "private", 8192},
    {AddressSpace::WorkGroup, "workgroup", 16384},
};

}  // namespace

std::optional<ValidationError> check_memory_limits(const Context& c) {
    // The name of each module-scope variable, for the error's place.
    std::vector<Span> names(c.module.global_variables.size());
    for (std::size_t d = 0; d < c.tree.decls.size(); ++d) {
        const ModuleListEntry& entry = c.detail.declarations[d];
        if (entry.list != ModuleListKind::GlobalVariable) continue;
        const GlobalDecl decl = c.tree.decls[d];
        if (const auto* v = std::get_if<VarDecl>(&decl.node)) names[entry.index] = v->name.span;
    }
    for (std::uint32_t ep = 0; ep < c.module.entry_points.size(); ++ep) {
        std::vector<std::uint32_t> used;
        for (std::uint32_t f : c.reached(ep))
            for (const GlobalUse& g : c.globals(f)) used.push_back(g.global);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (const Limit& limit : kLimits) {
            std::uint64_t total = 0;
            std::optional<std::uint32_t> first_over;  // the variable that takes the total past the limit
            for (std::uint32_t g : used) {
                const GlobalVariable& var = c.module.global_variables[g];
                if (var.space != limit.space) continue;
                total += layout_of(c.module.types, var.type).size;
                if (total > limit.bytes && !first_over) first_over = g;
            }
            if (!first_over) continue;
            const EntryPoint& entry = c.module.entry_points[ep];
            ValidationError error = make_error(
                names[*first_over], fmt::format("the '{}' variables that entry point '{}' uses take {} bytes, more "
                                                "than the {} bytes allowed",
                                                limit.name, entry.name, total, limit.bytes));
            error.spans.push_back(Label{entry.function.span, fmt::format("entry point '{}'", entry.name)});
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace trovik::wgsl::validation
