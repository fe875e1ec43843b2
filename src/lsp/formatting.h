#pragma once
// Whole-document formatting: the document's analysed module printed back
// by the WGSL writer, offered as one edit that replaces the whole text.

#include <string_view>
#include <vector>

#include "lsp/protocol/text_edit.h"
#include "lsp/workspace.h"

namespace trovik::lsp {

// No edit for a document that is not open, has no module that both parsed
// and validated, was changed by the preprocessor (a macro expanded, a line
// dropped), cannot be written, or has a line that begins with "#" once
// trimmed (its directives would be lost). Otherwise one edit from
// (0, 0) to (line count, length of the last line), which lies at or beyond
// the end of the text.
std::vector<TextEdit> format_document(const Workspace& workspace, std::string_view uri);

}  // namespace trovik::lsp
