// Expression rules left to validation: built-in functions called from a
// stage that does not allow them, and the extensions they need.

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/validator/context.h"

namespace trovik::wgsl::validation {
namespace {

// Fallback text for a stage value that the switch does not name.
std::string_view stage_name(ShaderStage s) {
    switch (s) {
        case ShaderStage::Vertex: return "vertex";
        case ShaderStage::Fragment: return "fragment";
        case ShaderStage::Compute: return "compute";
        case ShaderStage::Task: return "task";
        case ShaderStage::Mesh: return "mesh";
    }
    return "?";
}

}  // namespace

std::optional<ValidationError> check_expressions(const Context& c) {
    for (const FunctionFacts& f : c.functions) {
        for (const BuiltinCallSite& call : c.builtin_calls(c.index_of(f))) {
            const builtins::BuiltinInfo& info = builtins::builtin_info(call.function);
            // The extension check runs first. A call that lacks its extension and also sits in a
            // wrong stage reports the extension.
            if (!info.extension.empty() && !c.enabled(info.extension))
                return make_error(c.callee_span(call.call), fmt::format("'{}' requires 'enable {};'", info.name, info.extension));
            // The stages that reach this function but that the builtin does not allow. Example:
            // function stages vertex|fragment and builtin stages fragment only leave just the
            // vertex bit.
            builtins::StageMask bad = f.stages & static_cast<builtins::StageMask>(~info.stages);
            if (!bad) continue;
            // Scans stage values 0 to 4 in order, so the error names the lowest-numbered
            // disallowed stage.
            for (unsigned s = 0; s < 5; ++s) {
                auto stage = static_cast<ShaderStage>(s);
                if (bad & builtins::stage_bit(stage))
                    return make_error(c.callee_span(call.call), fmt::format("'{}' cannot be used in the {} stage", info.name,
                                                             stage_name(stage)));
            }
        }
    }
    return std::nullopt;
}

}  // namespace trovik::wgsl::validation
