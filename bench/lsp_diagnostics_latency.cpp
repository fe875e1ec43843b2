// Time from a didChange notification to its publishDiagnostics notification,
// measured through the pipes of a running trovik-lsp, for a valid
// 5,000-line shader and for one with a parse error near its end; and the
// idle server's resident memory after initialize.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "process_harness.h"

namespace {

using trovik::lsp::testing::LspProcess;
using trovik::lsp::testing::TempDir;

constexpr int kLines = 5000;

// A valid module of kLines lines: a struct, a uniform and many small
// functions that call each other.
std::string large_shader() {
    std::string text = "struct Params {\n  scale: f32,\n  offset: vec3<f32>,\n}\n"
                       "@group(0) @binding(0) var<uniform> params: Params;\n";
    int line = 5;
    for (int i = 0; line + 7 <= kLines - 1; ++i, line += 7) {
        text += fmt::format(
            "fn step_{0}(a: f32, b: f32) -> f32 {{\n  let c = a * b + {0}.0;\n  var d = c * params.scale;\n"
            "  d = d + sin(c) - params.offset.x;\n  {1}\n  return d;\n}}\n",
            i, i == 0 ? "d = d * 2.0;" : fmt::format("d = d + step_{}(c, d);", i - 1));
    }
    while (line++ < kLines) text += "// end\n";
    return text;
}

// The same text with a broken statement a few lines before its end.
std::string large_shader_with_late_error() {
    std::string text = large_shader();
    const std::size_t at = text.rfind("  return d;");
    text.replace(at, 11, "  return ;;");
    return text;
}

struct Session {
    TempDir dir;
    std::unique_ptr<LspProcess> server;
    int version = 1;

    Session() {
        server = std::make_unique<LspProcess>(dir.path());
        server->initialize();
        server->notify("textDocument/didOpen", {{"textDocument",
                                                 {{"uri", "untitled:bench"},
                                                  {"languageId", "wgsl"},
                                                  {"version", version},
                                                  {"text", "fn f() {}"}}}});
        server->diagnostics_for("untitled:bench");
    }
};

void change_to_diagnostics(benchmark::State& state, const std::string& text, std::size_t expected) {
    static Session session;
    for (auto _ : state) {
        ++session.version;
        session.server->notify("textDocument/didChange",
                               {{"textDocument", {{"uri", "untitled:bench"}, {"version", session.version}}},
                                {"contentChanges", nlohmann::json::array({{{"text", text}}})}});
        auto published = session.server->diagnostics_for("untitled:bench");
        if (!published || (*published)["params"]["diagnostics"].size() != expected) {
            state.SkipWithError("unexpected diagnostics");
            break;
        }
    }
}

void BM_DidChangeToDiagnostics_Valid5000Lines(benchmark::State& state) {
    static const std::string text = large_shader();
    change_to_diagnostics(state, text, 0);
}
BENCHMARK(BM_DidChangeToDiagnostics_Valid5000Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DidChangeToDiagnostics_ErrorNearEnd5000Lines(benchmark::State& state) {
    static const std::string text = large_shader_with_late_error();
    change_to_diagnostics(state, text, 1);
}
BENCHMARK(BM_DidChangeToDiagnostics_ErrorNearEnd5000Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(9)->ReportAggregatesOnly(true);

// Starts a server, completes initialize and reports its resident memory.
void BM_IdleResidentMemoryAfterInitialize(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        TempDir dir;
        LspProcess server(dir.path());
        server.initialize();
        server.request(1, "workspace/symbol", nlohmann::json::object());
        server.response(1);  // the loop is running and idle
        bytes = static_cast<double>(server.resident_bytes().value_or(0));
    }
    state.counters["resident_MiB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_IdleResidentMemoryAfterInitialize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
