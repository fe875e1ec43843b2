#include "wgsl/front_end.h"
#include "wgsl/module_detail.h"
#include "wgsl/writer/syntax_writer.h"

namespace trovik::wgsl {

// The module's own declarations are written from the syntax tree it was
// resolved from, so the text keeps the user's spelling and comments.
std::expected<std::string, WriteError> write_wgsl(const Module& module, const ModuleInfo& /*info*/,
                                                   const WriterFlags& /*flags*/) {
    if (!module.detail || !module.detail->tree.source) {
        return std::unexpected(WriteError{"module has no syntax tree to write"});
    }
    return writer::SyntaxWriter(module.detail->tree).write_module();
}

}  // namespace trovik::wgsl
