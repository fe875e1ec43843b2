#pragma once
// The logger targets of the language server's own records.

#include <string_view>

namespace trovik::lsp {

inline constexpr std::string_view kLogTargetMain = "trovik_lsp";
inline constexpr std::string_view kLogTargetServer = "trovik_lsp::server";
inline constexpr std::string_view kLogTargetWorkspace = "trovik_lsp::workspace";

}  // namespace trovik::lsp
