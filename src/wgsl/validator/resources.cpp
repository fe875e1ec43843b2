// Resource rules per entry point: no two resource variables it uses may
// share a @group/@binding pair, the vertex stage may not use writable
// storage buffers or storage textures, and only the compute stage may use
// workgroup variables.

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {
namespace {

bool writable_in_vertex(const Context& c, const GlobalVariable& g) {
    // A storage buffer with any access other than read counts as writable.
    if (g.space == AddressSpace::Storage && g.access != AccessMode::Read) return true;
    // Storage textures follow the same rule. Sampled textures and other non-storage types are not
    // writable here.
    if (const auto* t = std::get_if<TextureType>(&c.inner(g.type)))
        return t->texture_class == TextureClass::Storage && t->access != AccessMode::Read;
    return false;
}

}  // namespace

std::optional<ValidationError> check_resources(const Context& c) {
    for (std::uint32_t ep = 0; ep < c.module.entry_points.size(); ++ep) {
        ShaderStage stage = c.module.entry_points[ep].stage;
        bool vertex = stage == ShaderStage::Vertex;
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> bindings;
        std::vector<std::uint32_t> used;
        // Every use in every function the entry point reaches is checked. A use inside a helper is
        // reported at the helper's expression.
        for (std::uint32_t f : c.reached(ep)) {
            for (const GlobalUse& use : c.globals(f)) {
                const GlobalVariable& g = c.module.global_variables[use.global];
                // The first offending use returns at once, with that use's span.
                if (vertex && writable_in_vertex(c, g))
                    return make_error(use.span, fmt::format("'{}' is writable and cannot be used in the vertex stage",
                                                            g.name.value_or("")));
                if (g.space == AddressSpace::WorkGroup && stage != ShaderStage::Compute)
                    return make_error(use.span, fmt::format("workgroup variable '{}' can only be used in the compute "
                                                            "stage",
                                                            g.name.value_or("")));
                // Duplicates are gathered here and removed after the loop.
                used.push_back(use.global);
            }
        }
        // Sorting makes the binding scan run in ascending variable index. The variable named as
        // the first use is therefore the lower-indexed one.
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (std::uint32_t index : used) {
            const GlobalVariable& g = c.module.global_variables[index];
            // Variables without @group/@binding take no part in the clash check.
            if (!g.binding) continue;
            // The map is per entry point, so different entry points may reuse the same pair.
            auto [it, inserted] = bindings.try_emplace({g.binding->group, g.binding->binding}, index);
            // The pair is already taken by another variable this entry point uses.
            if (!inserted) {
                const GlobalVariable& other = c.module.global_variables[it->second];
                return ValidationError{
                    fmt::format("'{}' and '{}' share @group({}) @binding({}) in entry point '{}'",
                                other.name.value_or(""), g.name.value_or(""), g.binding->group, g.binding->binding,
                                c.module.entry_points[ep].name),
                    {Label{g.span, "second use of the binding"}, Label{other.span, "first declared here"}}};
            }
        }
    }
    return std::nullopt;
}

}  // namespace trovik::wgsl::validation
