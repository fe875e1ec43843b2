#pragma once
// The answers of the seven requests that the server dispatches, as the JSON
// results that are sent: each calls its editor feature and converts what it
// gives (null, an array or an object, as each method's result form asks).

#include <nlohmann/json.hpp>

#include "lsp/protocol/completion_params.h"
#include "lsp/protocol/document_formatting_params.h"
#include "lsp/protocol/document_symbol_params.h"
#include "lsp/protocol/folding_range_params.h"
#include "lsp/protocol/semantic_tokens_params.h"
#include "lsp/protocol/text_document_position_params.h"
#include "lsp/workspace.h"

namespace trovik::lsp {

// One Location, or null; falls back to the word at the cursor.
nlohmann::json answer_definition(const Workspace& workspace, const TextDocumentPositionParams& params);
// A Hover object, or null.
nlohmann::json answer_hover(const Workspace& workspace, const TextDocumentPositionParams& params);
// An array of DocumentSymbol, never null.
nlohmann::json answer_document_symbols(const Workspace& workspace, const DocumentSymbolParams& params);
// A plain array of CompletionItem, never null.
nlohmann::json answer_completion(const Workspace& workspace, const CompletionParams& params);
// {"data": [...]}, or null for a document that is not open.
nlohmann::json answer_semantic_tokens(const Workspace& workspace, const SemanticTokensParams& params);
// An array of FoldingRange, or null for a document that is not open.
nlohmann::json answer_folding_ranges(const Workspace& workspace, const FoldingRangeParams& params);
// An array of TextEdit, never null.
nlohmann::json answer_formatting(const Workspace& workspace, const DocumentFormattingParams& params);

}  // namespace trovik::lsp
