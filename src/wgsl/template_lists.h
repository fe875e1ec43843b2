#pragma once
// Template-list discovery: decides which '<' and '>' delimit template lists
// (`array<vec3<f32>, 4>`) and which are operators (`a < b`, `x >> 1`).

#include <vector>

#include "wgsl/token.h"

namespace trovik::wgsl {

// Input: tokens as the lexer scans them, in which '<', '>', '=' and '!' are
// always single-character tokens (Less, Greater, Equal, Bang) and '->' is
// Minus followed by Greater. Marks the template-list delimiters as
// TemplateArgsStart / TemplateArgsEnd, then joins the remaining adjacent
// characters into the operators they spell ('<<', '<=', '<<=', '>>', '>=',
// '>>=', '==', '!=', '->'). Works in place.
void resolve_template_lists(std::vector<Token>& tokens);

}  // namespace trovik::wgsl
