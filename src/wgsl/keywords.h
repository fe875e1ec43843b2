#pragma once
// WGSL keywords and reserved words.

#include <cstdint>
#include <optional>
#include <string_view>

#include "wgsl/token.h"

namespace trovik::wgsl {

enum class WordClass : std::uint8_t { Identifier, Keyword, Reserved };

// Classifies an identifier-shaped word; for a keyword also sets `keyword`.
WordClass classify_word(std::string_view word, TokenKind& keyword);

// The keyword spelled `word`, if it is one.
std::optional<TokenKind> keyword_kind(std::string_view word);

// True if `word` is reserved: it may not appear as a token at all.
bool is_reserved_word(std::string_view word);

}  // namespace trovik::wgsl
