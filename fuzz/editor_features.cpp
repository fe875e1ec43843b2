// Fuzzes the editor features on a document the server has analysed: the
// input is the document text followed by positions that the fuzzer picks;
// each request's answer is built as the server would send it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "lsp/feature_requests.h"
#include "lsp/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace trovik::lsp;
using nlohmann::json;

struct Folder {
    fs::path root;
    std::string uri;

    Folder() {
        std::error_code error;
        root = fs::temp_directory_path(error) / ("trovik-fuzz-features-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "pkg", error);
        std::ofstream(root / "common.wgsl") << "struct Light { color: vec3<f32>, }\nfn shade() -> f32 { return 1.0; }\n";
        std::ofstream(root / "pkg" / "lib.wgsl") << "const LIB_SCALE = 2.0;\n";
        // The document itself is not on disk, so its editor text is used.
        uri = path_to_uri(root / "doc.wgsl");
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

template <typename Params>
Params decode_or_trap(const json& params) {
    auto decoded = decode<Params>(params);
    if (!decoded) __builtin_trap();
    return *decoded;
}

void send(const json& answer) { (void)answer.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    FuzzedDataProvider provider(data, size);
    // Positions are taken from the end of the input, the text is the rest.
    std::uint32_t positions[8][2];
    for (auto& p : positions) {
        p[0] = provider.ConsumeIntegralInRange<std::uint32_t>(0, 64);
        p[1] = provider.ConsumeIntegralInRange<std::uint32_t>(0, 128);
    }
    if (provider.ConsumeBool()) {
        positions[0][0] = provider.ConsumeIntegral<std::uint32_t>();
        positions[0][1] = provider.ConsumeIntegral<std::uint32_t>();
    }
    std::string text = provider.ConsumeRemainingBytesAsString();

    Workspace workspace(folder.root);
    workspace.packages = {{"pkg", folder.root / "pkg"}};
    workspace.defines = {{"FEATURE", "1"}};
    update_document(workspace, folder.uri, std::move(text));

    const json document = {{"uri", folder.uri}};
    for (const auto& [line, character] : positions) {
        const json at = {{"textDocument", document}, {"position", {{"line", line}, {"character", character}}}};
        send(answer_completion(workspace, decode_or_trap<CompletionParams>(at)));
        send(answer_hover(workspace, decode_or_trap<TextDocumentPositionParams>(at)));
        send(answer_definition(workspace, decode_or_trap<TextDocumentPositionParams>(at)));
    }
    const json whole = {{"textDocument", document}};
    send(answer_document_symbols(workspace, decode_or_trap<DocumentSymbolParams>(whole)));
    send(answer_semantic_tokens(workspace, decode_or_trap<SemanticTokensParams>(whole)));
    send(answer_folding_ranges(workspace, decode_or_trap<FoldingRangeParams>(whole)));
    const json formatting = {{"textDocument", document}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}};
    send(answer_formatting(workspace, decode_or_trap<DocumentFormattingParams>(formatting)));
    return 0;
}
