#pragma once
// Semantic tokens of a whole document, from its text alone: the "#" and
// name of each directive (macro), the path of an include line (string) and
// each "@name" attribute (decorator), none of them inside a WGSL comment.
// Also the legend the server announces.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/protocol/semantic_tokens.h"
#include "lsp/protocol/semantic_tokens_legend.h"

namespace trovik::lsp {

// The token type names of the legend; a token's type is an index into it.
inline constexpr std::array<std::string_view, 10> TOKEN_TYPES = {
    "function", "type", "variable", "parameter", "keyword", "comment", "macro", "string", "number", "decorator",
};

// One token in the relative encoding of the protocol: its line against the
// previous token's line, its start against the previous token's start when
// both are on one line (else its own start), all counted in bytes.
struct SemanticToken {
    std::uint32_t delta_line = 0;
    std::uint32_t delta_start = 0;
    std::uint32_t length = 0;
    std::uint32_t token_type = 0;
    std::uint32_t token_modifiers_bitset = 0;

    friend bool operator==(const SemanticToken&, const SemanticToken&) = default;
};

// The legend: TOKEN_TYPES in index order and no modifiers.
SemanticTokensLegend semantic_tokens_legend();

// The tokens of `text` in order of line and start.
std::vector<SemanticToken> compute_semantic_tokens(std::string_view text);

// The protocol record with the tokens' five numbers each, flattened, and no
// result id.
SemanticTokens to_semantic_tokens(const std::vector<SemanticToken>& tokens);

}  // namespace trovik::lsp
