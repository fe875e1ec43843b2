#pragma once
// Document symbols: the outline of one open document. With a module, its
// entry points, functions, structs (fields as children), globals and
// constants: a declaration written in the document is placed at its
// declaration, one of an included file at the first whole-word occurrence
// of its name in the editor text (and left out when there is none).
// Without a module, a rough outline from "fn " and "struct " lines.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "lsp/protocol/document_symbol.h"
#include "lsp/workspace.h"
#include "wgsl/module.h"

namespace trovik::lsp {

// By wgsl::ShaderStage: the stage attribute in an entry point's detail
// (empty for task and mesh).
inline constexpr std::array<std::string_view, 5> SYMBOL_STAGE_ATTRIBUTES = {"@vertex", "", "", "@fragment",
                                                                             "@compute"};

// By wgsl::AddressSpace: the detail of a global variable.
inline constexpr std::array<std::string_view, 8> GLOBAL_SYMBOL_DETAILS = {"var",     "var",     "var", "uniform",
                                                                          "storage", "handle", "var", "var"};

// The outline of the open document `uri`; empty when it is not open.
std::vector<DocumentSymbol> document_symbols(const Workspace& workspace, std::string_view uri);

// The outline from lines that begin with "fn " or "struct ".
std::vector<DocumentSymbol> symbols_from_text(std::string_view text);

// The one-line range of the first whole-word occurrence of `name` in
// `text`, or nothing.
std::optional<Range> find_word_range(std::string_view text, std::string_view name);

// The field symbols of one struct, each placed by `find_word_range` over
// the whole text; unnamed members and names not found give none.
std::vector<DocumentSymbol> struct_member_symbols(const std::vector<wgsl::StructMember>& members,
                                                            std::string_view text);

}  // namespace trovik::lsp
