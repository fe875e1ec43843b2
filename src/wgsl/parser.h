#pragma once
// Lexes and parses WGSL source into a syntax tree. No name is resolved and
// no type is checked; the first syntax error ends the parse.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "wgsl/parse_error.h"
#include "wgsl/parse_options.h"
#include "wgsl/syntax_tree.h"

namespace trovik::wgsl {

// Nesting bound, applied to expressions (with their brackets and template
// lists) and to statement blocks, each on its own. Deeper input is a parse
// error, never a stack overflow.
inline constexpr int kMaxNestingDepth = 255;

// Parses `source` (UTF-8). The tree owns a copy of the text.
std::expected<SyntaxTree, ParseError> parse_syntax(std::string_view source, const ParseOptions& options = {});

// Parses the text that `source` holds; the tree shares it instead of
// copying it.
std::expected<SyntaxTree, ParseError> parse_syntax(std::shared_ptr<const std::string> source,
                                                   const ParseOptions& options = {});

// Parses the first `length` bytes of the text that `source` holds, sharing
// it: the tree's text is exactly that prefix.
std::expected<SyntaxTree, ParseError> parse_syntax(std::shared_ptr<const std::string> source, std::size_t length,
                                                   const ParseOptions& options = {});

}  // namespace trovik::wgsl
