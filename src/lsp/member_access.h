#pragma once
// Member words read by type: for `light.position` the struct member is
// found through the resolved type of `light`, not by the name alone, so
// that two structs sharing a member name are told apart.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lsp/workspace.h"
#include "wgsl/module.h"
#include "wgsl/span.h"

namespace trovik::lsp {

// A member of a struct type of the module.
struct MemberAccess {
    wgsl::TypeHandle structure = 0;  // the struct's type
    std::uint32_t member = 0;        // index into its members
};

// The member that the word `word` starting at (line, column) of the
// document names: only when the word is the member of a `base.member`
// expression of the analysed module, the document line reached the module
// unchanged, and the base's resolved type is a struct (or a pointer to one)
// with a member of that name.
std::optional<MemberAccess> member_access_at(const DocumentAnalysis& analysis, std::uint32_t line,
                                             std::uint32_t column, std::string_view word);

// The span, in the preprocessed text, of the member's name in its struct's
// declaration; nothing when the module keeps no declaration for it.
std::optional<wgsl::Span> member_declaration(const wgsl::Module& module, const MemberAccess& access);

}  // namespace trovik::lsp
