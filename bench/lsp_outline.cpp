// The outline of a document with 50,000 declarations: once with every
// declaration written in the document (each placed at its declaration), and
// once with half of them declared in an included file and used in the
// document (each placed at its first whole-word use).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lsp/symbols.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace {

using namespace trovik::lsp;

constexpr int kDeclarations = 50000;

// Functions, structs with a member, globals and constants in turn.
std::string declarations(int count, const std::string& tag) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = tag + std::to_string(i);
        switch (i % 4) {
            case 0: text += "fn f" + n + "() -> f32 { return 1.0; }\n"; break;
            case 1: text += "struct S" + n + " { m" + n + ": f32 }\n"; break;
            case 2: text += "var<private> g" + n + ": f32;\n"; break;
            default: text += "const c" + n + " = " + std::to_string(i) + ";\n"; break;
        }
    }
    return text;
}

// A workspace with `text` open as main.wgsl in `dir`, analysed by the real
// pipeline.
struct Outlined {
    trovik::lsp::testing::TempDir dir;
    Workspace workspace{""};
    std::string uri;

    explicit Outlined(const std::string& text, const std::string& included = {}) {
        if (!included.empty()) dir.write("decls.wgsl", included);
        uri = path_to_uri(std::filesystem::canonical(dir.write("main.wgsl", text)));
        update_document(workspace, uri, text);
    }
};

void run_outline(benchmark::State& state, Outlined& outlined, std::size_t expected) {
    const auto analysis = outlined.workspace.analyses.find(outlined.uri);
    if (analysis == outlined.workspace.analyses.end() || !analysis->second.module) {
        state.SkipWithError("the benchmark document did not parse");
        return;
    }
    std::size_t symbols = 0;
    for (auto _ : state) {
        const auto outline = document_symbols(outlined.workspace, outlined.uri);
        symbols = outline.size();
        benchmark::DoNotOptimize(outline);
    }
    if (symbols != expected) state.SkipWithError("the outline lost symbols");
    state.counters["symbols"] = static_cast<double>(symbols);
}

void BM_OutlineOfDeclarationsInTheDocument(benchmark::State& state) {
    static Outlined outlined(declarations(kDeclarations, "d"));
    run_outline(state, outlined, kDeclarations);
}

// 25,000 constants in the included file, each used by one of 25,000
// constants of the document.
void BM_OutlineOfIncludedDeclarationsUsedInTheDocument(benchmark::State& state) {
    static Outlined outlined = [] {
        std::string included;
        std::string text = "#include \"decls.wgsl\"\n";
        for (int i = 0; i < kDeclarations / 2; ++i) {
            const std::string n = std::to_string(i);
            included += "const i" + n + " = " + n + ";\n";
            text += "const u" + n + " = i" + n + ";\n";
        }
        return Outlined(text, included);
    }();
    run_outline(state, outlined, kDeclarations);
}

BENCHMARK(BM_OutlineOfDeclarationsInTheDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OutlineOfIncludedDeclarationsUsedInTheDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
