#pragma once
// Folding ranges of a whole document, from its text alone: conditional
// blocks from "#ifdef", "#ifndef" or "#if " to their "#endif" (kind
// "region"), and brace blocks from the line of a "{" to the line of its "}".

#include <string_view>
#include <vector>

#include "lsp/protocol/folding_range.h"

namespace trovik::lsp {

// The ranges in the order their closing lines come; blocks opened and
// closed on one line, and blocks never closed, give none.
std::vector<FoldingRange> folding_ranges(std::string_view text);

}  // namespace trovik::lsp
