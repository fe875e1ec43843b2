// Fuzzes the bytes the server reads on standard input: Content-Length
// framing, the JSON body, the JSON-RPC message and the params records of
// every method. Each message that is read is also written back and read
// again, which must give the same JSON.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "lsp/protocol/completion_params.h"
#include "lsp/protocol/did_change_text_document_params.h"
#include "lsp/protocol/did_close_text_document_params.h"
#include "lsp/protocol/did_open_text_document_params.h"
#include "lsp/protocol/did_save_text_document_params.h"
#include "lsp/protocol/document_formatting_params.h"
#include "lsp/protocol/document_symbol_params.h"
#include "lsp/protocol/folding_range_params.h"
#include "lsp/protocol/initialize_params.h"
#include "lsp/protocol/semantic_tokens_params.h"
#include "lsp/protocol/text_document_position_params.h"
#include "lsp/server.h"
#include "lsp/transport/framing.h"
#include "lsp/transport/message.h"

namespace {

using namespace trovik::lsp;

template <typename... Records>
void decode_all(const nlohmann::json& params) {
    ((void)decode<Records>(params), ...);
}

void decode_params(const nlohmann::json& params) {
    decode_all<CompletionParams, DidChangeTextDocumentParams, DidCloseTextDocumentParams, DidOpenTextDocumentParams,
               DidSaveTextDocumentParams, DocumentFormattingParams, DocumentSymbolParams, FoldingRangeParams,
               InitializeParams, SemanticTokensParams, TextDocumentPositionParams>(params);
    (void)decode_initialize_params(params);
}

void round_trip(const Message& message) {
    std::ostringstream out;
    if (!write_message(out, message)) __builtin_trap();
    std::istringstream in(out.str());
    auto again = read_message(in);
    if (!again || !*again) __builtin_trap();
    if (message_to_json(**again) != message_to_json(message)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // A bounded number of messages per input keeps each run short.
    for (int i = 0; i < 64; ++i) {
        auto message = read_message(in);
        if (!message || !*message) break;
        const Message& m = **message;
        (void)debug_string(m);
        if (const auto* request = std::get_if<Request>(&m)) decode_params(request->params);
        if (const auto* notification = std::get_if<Notification>(&m)) decode_params(notification->params);
        round_trip(m);
    }
    return 0;
}
