#pragma once
// Resolution of a parsed module: names, types, memory layout and constant
// values. Produces the Module with its lists and keeps the tree and every
// per-expression result in its ModuleDetail.

#include <expected>

#include "wgsl/module.h"
#include "wgsl/parse_error.h"
#include "wgsl/syntax_tree.h"

namespace trovik::wgsl {

// Resolves `tree`. The first error (an unknown or mistyped name, a
// redeclaration, a type mismatch, a failing constant evaluation) ends the
// resolution.
std::expected<Module, ParseError> resolve(SyntaxTree tree);

}  // namespace trovik::wgsl
