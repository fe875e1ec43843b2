// The validation driver: gathers the per-function facts once, runs each
// family of checks in turn and reports the first error; on success records
// what the writer and the editor features read.

#include "wgsl/front_end.h"
#include <algorithm>

#include "wgsl/validator/context.h"

namespace trovik::wgsl {

std::expected<ModuleInfo, ValidationError> validate(const Module& module) {
    if (!module.detail) return std::unexpected(ValidationError{"module has no resolved detail", {}});
    validation::Context context(module);
    using Family = std::optional<ValidationError> (*)(const validation::Context&);
    static constexpr Family kFamilies[] = {
        validation::check_declarations, validation::check_functions, validation::check_statements,
        validation::check_expressions,  validation::check_entry_points, validation::check_resources,
        validation::check_memory_limits, validation::check_uniformity,
    };
    for (Family family : kFamilies)
        if (auto error = family(context)) return std::unexpected(std::move(*error));

    ModuleInfo info;
    info.entry_points.resize(module.entry_points.size());
    for (std::size_t ep = 0; ep < module.entry_points.size(); ++ep) {
        std::vector<std::uint32_t>& used = info.entry_points[ep].used_globals;
        for (std::uint32_t f : context.reached[ep])
            for (const validation::GlobalUse& g : context.functions[f].globals) used.push_back(g.global);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
    }
    info.expression_types.reserve(context.detail.expressions.size());
    for (const ExpressionInfo& e : context.detail.expressions) info.expression_types.push_back(e.type);
    return info;
}

}  // namespace trovik::wgsl
