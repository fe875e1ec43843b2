#pragma once
// Hover: the word under the cursor looked up in the document's WGSL module,
// shown as Markdown. The member of a `base.member` expression is found
// through the resolved type of its base when the module knows it. Every
// other word goes by name alone (no scopes): entry points, functions,
// structs, globals, constants, then parameters and locals of functions and
// entry points, then struct members.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol/hover.h"
#include "lsp/workspace.h"
#include "wgsl/module.h"

namespace trovik::lsp {

// By wgsl::ShaderStage: the stage attribute of an entry point's own hover,
// and the stage shown where a parameter or local names its entry point.
inline constexpr std::array<std::string_view, 5> HOVER_STAGE_NAMES = {"vertex", "unknown", "unknown", "fragment",
                                                                       "compute"};
inline constexpr std::array<std::string_view, 5> SCOPE_STAGE_NAMES = {"vertex", "entry", "entry", "fragment",
                                                                       "compute"};

// By wgsl::AddressSpace; every space past the table shows as "other".
inline constexpr std::array<std::string_view, 6> ADDRESS_SPACE_NAMES = {"function", "private", "workgroup",
                                                                         "uniform",  "storage", "handle"};

// The hover at (line, character) of the open document `uri`, or nothing.
std::optional<Hover> compute_hover(const Workspace& workspace, std::string_view uri, std::uint32_t line,
                                             std::uint32_t character);

// The parameter text of the first argument named `word`, else the local text
// of the first local variable named `word`, else nothing.
std::optional<std::string> hover_local(const wgsl::Module& module,
                                       std::span<const wgsl::FunctionArgument> arguments,
                                       std::span<const wgsl::LocalVariable> locals, std::string_view word);

// The type as WGSL source writes it ("vec3<f32>", "array<u32, 4>", a
// struct's name).
std::string type_name(const wgsl::Module& module, wgsl::TypeHandle type);

// "i32", "u32", "f16", "f32", "bool"; the debug text for every other scalar.
std::string scalar_name(wgsl::Scalar scalar);

// "name: type" for each argument ("_" for an unnamed one).
std::vector<std::string> typed_arguments(std::span<const wgsl::FunctionArgument> arguments,
                                         const wgsl::Module& module);

}  // namespace trovik::lsp
