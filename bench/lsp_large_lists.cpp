// Time to diagnose a document with one very long list: a struct of 100k
// members, a switch of 100k cases and a function of 20k parameters, each
// valid and each with a duplicate as its last entry (so the duplicate check
// runs over the whole list and reports). The whole pipeline runs:
// preprocess, parse, validate, diagnostics.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "lsp/compile.h"
#include "lsp/workspace.h"

namespace {

using trovik::lsp::Workspace;

std::string struct_members(int count, bool duplicate) {
    std::string text = "struct S {\n";
    for (int i = 0; i < count; ++i) text += fmt::format("  m{}: f32,\n", i);
    if (duplicate) text += "  m0: f32,\n";
    return text + "}\n";
}

std::string switch_cases(int count, bool duplicate) {
    std::string text = "fn f(x: i32) -> i32 {\n  var r = 0;\n  switch x {\n";
    for (int i = 0; i < count; ++i) text += fmt::format("    case {}: {{ r = {}; }}\n", i, i);
    if (duplicate) text += "    case 0: { r = 1; }\n";
    return text + "    default: { }\n  }\n  return r;\n}\n";
}

std::string parameters(int count, bool duplicate) {
    std::string text = "fn f(";
    for (int i = 0; i < count; ++i) text += fmt::format("p{}: f32, ", i);
    if (duplicate) text += "p0: f32";
    return text + ") {}\n";
}

template <typename Make>
void diagnose(benchmark::State& state, Make make) {
    const bool duplicate = state.range(1) != 0;
    Workspace workspace(".");
    const std::string uri = "untitled:large";
    workspace.documents[uri] = make(static_cast<int>(state.range(0)), duplicate);
    for (auto _ : state) {
        auto diagnostics = trovik::lsp::document_diagnostics(workspace, uri);
        if (diagnostics.size() != (duplicate ? 1u : 0u)) {
            state.SkipWithError(diagnostics.empty() ? "no diagnostic" : diagnostics.front().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(diagnostics);
    }
}

void BM_DiagnoseStructMembers(benchmark::State& state) { diagnose(state, struct_members); }
BENCHMARK(BM_DiagnoseStructMembers)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DiagnoseSwitchCases(benchmark::State& state) { diagnose(state, switch_cases); }
BENCHMARK(BM_DiagnoseSwitchCases)->ArgsProduct({{100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DiagnoseParameters(benchmark::State& state) { diagnose(state, parameters); }
BENCHMARK(BM_DiagnoseParameters)->ArgsProduct({{20000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
