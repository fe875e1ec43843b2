// Editor features on a 5,000-line document with 200 declarations, and the
// definition search through 20 included files read from disk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lsp/completion.h"
#include "lsp/folding.h"
#include "lsp/hover.h"
#include "lsp/navigation.h"
#include "lsp/semantic_tokens.h"
#include "lsp/symbols.h"
#include "lsp/workspace.h"

namespace {

using namespace trovik::lsp;

constexpr int kGroups = 50;  // structs, globals, constants and functions: 200 declarations
constexpr int kLines = 5000;
constexpr const char* kUri = "file:///bench/main.wgsl";

// Valid WGSL with preprocessor blocks, attributes and brace blocks in every
// function, padded with statements up to kLines lines.
std::string make_document() {
    std::string text;
    int lines = 0;
    const auto line = [&](const std::string& s) {
        text += s;
        text += '\n';
        ++lines;
    };
    for (int i = 0; i < kGroups; ++i) {
        const auto n = std::to_string(i);
        line("struct S" + n + " {");
        line("    a" + n + ": f32,");
        line("    b" + n + ": vec3<f32>,");
        line("}");
        line("@group(0) @binding(" + n + ") var<uniform> u" + n + ": S" + n + ";");
        line("const C" + n + ": f32 = " + n + ".0;");
    }
    const int body = (kLines - lines - 4) / kGroups - 6;
    for (int i = 0; i < kGroups; ++i) {
        const auto n = std::to_string(i);
        line("fn fun" + n + "(x: f32, y: f32) -> f32 {");
        line("    var t: f32 = x + C" + n + ";");
        line("#ifdef FEATURE_" + n);
        for (int k = 0; k < body; ++k) line("    t = t * 0.5 + y;");
        line("#endif");
        line("    return t;");
        line("}");
    }
    line("@fragment");
    line("fn main_fs() -> @location(0) vec4<f32> {");
    line("    return vec4<f32>(fun49(1.0, 2.0));");
    line("}");
    while (lines < kLines) line("// end");
    return text;
}

const std::string& document() {
    static const std::string text = make_document();
    return text;
}

// The line number of the first line that starts with `prefix`.
std::uint32_t line_of(std::string_view prefix) {
    std::uint32_t number = 0;
    std::size_t at = 0;
    const std::string& text = document();
    while (at < text.size()) {
        if (std::string_view(text).substr(at).starts_with(prefix)) return number;
        at = text.find('\n', at) + 1;
        ++number;
    }
    return 0;
}

// A workspace with the document open and analysed by the real pipeline.
Workspace& workspace() {
    static Workspace* instance = [] {
        auto* w = new Workspace("");
        update_document(*w, kUri, document());
        return w;
    }();
    return *instance;
}

bool has_module(benchmark::State& state) {
    const auto it = workspace().analyses.find(kUri);
    if (it == workspace().analyses.end() || !it->second.module) {
        state.SkipWithError("the benchmark document did not parse");
        return false;
    }
    return true;
}

void BM_SemanticTokens(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(compute_semantic_tokens(document()));
}

void BM_FoldingRanges(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(folding_ranges(document()));
}

void BM_DocumentSymbols(benchmark::State& state) {
    if (!has_module(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(document_symbols(workspace(), kUri));
}

void BM_DocumentSymbolsFromText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(symbols_from_text(document()));
}

// Prefix "f" in a function body ("    var t: f|32"): the module's functions
// and many table items.
void BM_Completion(benchmark::State& state) {
    if (!has_module(state)) return;
    const std::uint32_t line = line_of("fn fun25(") + 1;
    for (auto _ : state) benchmark::DoNotOptimize(completions(workspace(), kUri, line, 12));
}

// A member of the last struct: the lookup walks every earlier list first.
void BM_HoverStructMember(benchmark::State& state) {
    if (!has_module(state)) return;
    const std::uint32_t line = line_of("    b49:");
    for (auto _ : state) benchmark::DoNotOptimize(compute_hover(workspace(), kUri, line, 5));
}

// The last function, called on a line near the end: the scan reads
// almost every line.
void BM_GotoDefinitionInDocument(benchmark::State& state) {
    if (!has_module(state)) return;
    const std::uint32_t line = line_of("    return vec4<f32>(fun49");
    for (auto _ : state) benchmark::DoNotOptimize(goto_definition(workspace(), kUri, line, 23));
}

// A word declared only in the last of 20 included files, each read from
// disk on every request.
void BM_FindDefinitionTwentyFiles(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "trovik-bench-includes";
    fs::create_directories(folder);
    Workspace w("");
    DocumentAnalysis analysis;
    analysis.files.push_back(folder / "main.wgsl");
    for (int i = 0; i < 20; ++i) {
        const fs::path file = folder / ("inc" + std::to_string(i) + ".wgsl");
        std::ofstream out(file, std::ios::binary);
        for (int k = 0; k < 250; ++k) out << "fn helper" << i << "_" << k << "(a: f32) -> f32 { return a; }\n";
        if (i == 19) out << "fn target_fn() {}\n";
        analysis.files.push_back(file);
    }
    w.documents[kUri] = document();
    w.analyses[kUri] = std::move(analysis);
    for (auto _ : state) benchmark::DoNotOptimize(find_definition(w, kUri, "target_fn"));
    fs::remove_all(folder);
}

#define FEATURE_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)

FEATURE_BENCHMARK(BM_SemanticTokens);
FEATURE_BENCHMARK(BM_FoldingRanges);
FEATURE_BENCHMARK(BM_DocumentSymbols);
FEATURE_BENCHMARK(BM_DocumentSymbolsFromText);
FEATURE_BENCHMARK(BM_Completion);
FEATURE_BENCHMARK(BM_HoverStructMember);
FEATURE_BENCHMARK(BM_GotoDefinitionInDocument);
FEATURE_BENCHMARK(BM_FindDefinitionTwentyFiles);

}  // namespace
