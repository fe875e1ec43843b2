#pragma once
// Splits WGSL source into tokens and comments. Template-list delimiters are
// already told apart from comparison and shift operators: a '<' or '>' that
// opens or closes a template list is a TemplateArgsStart / TemplateArgsEnd
// token.

#include <expected>
#include <string_view>
#include <vector>

#include "wgsl/parse_error.h"
#include "wgsl/parse_options.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/token.h"

namespace trovik::wgsl {

struct LexedSource {
    std::vector<Token> tokens;      // ends with one EndOfFile token
    std::vector<Comment> comments;  // in source order
};

// Fails on invalid UTF-8, a null character, a character that starts no
// token, a malformed numeric literal, an unterminated block comment, a
// reserved word, or an identifier starting with "__".
std::expected<LexedSource, ParseError> lex(std::string_view source, const ParseOptions& options = {});

}  // namespace trovik::wgsl
