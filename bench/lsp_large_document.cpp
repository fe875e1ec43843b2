// A 60 MB document without directives, opened through the pipes of a
// running trovik-lsp: the time from the didOpen notification to its
// publishDiagnostics notification, and the server's peak resident memory
// against the size of the text.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

#include "process_harness.h"

namespace {

using trovik::lsp::testing::LspProcess;
using trovik::lsp::testing::TempDir;

constexpr std::size_t kTextBytes = 60'000'000;

// Valid WGSL of about kTextBytes bytes: small functions with distinct names.
std::string large_text() {
    std::string text;
    text.reserve(kTextBytes + 256);
    for (int i = 0; text.size() < kTextBytes; ++i) {
        text += fmt::format("fn shade{0}(a: f32, b: vec2<f32>) -> f32 {{\n    let c = a * b.x + {0}.0;\n"
                            "    var d = c;\n    d += sin(c) * b.y;\n    return d;\n}}\n",
                            i);
    }
    return text;
}

// The didOpen message as a client puts it on the pipe: framed once, before
// any timing, so that the figure is the server's time and not the time the
// benchmark takes to serialize 60 MB of JSON.
std::string did_open_frame(const std::string& text) {
    const nlohmann::json message = {
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", "untitled:large"}, {"languageId", "wgsl"}, {"version", 1}, {"text", text}}}}}};
    const std::string body = message.dump();
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void BM_DidOpen60MBToDiagnostics(benchmark::State& state) {
    static const std::string text = large_text();
    static const std::string frame = did_open_frame(text);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        LspProcess server(dir.path());
        server.initialize();
        state.ResumeTiming();
        server.send_raw(frame);
        auto published = server.diagnostics_for("untitled:large", std::chrono::minutes(5));
        if (!published || !(*published)["params"]["diagnostics"].empty()) {
            state.SkipWithError(published ? (*published)["params"]["diagnostics"].dump().substr(0, 300).c_str()
                                          : "no diagnostics published");
            break;
        }
        state.PauseTiming();
        peak = static_cast<double>(server.peak_resident_bytes().value_or(0));
        state.ResumeTiming();
    }
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_RSS_MB"] = peak / 1e6;
    state.counters["peak_per_text"] = peak / static_cast<double>(text.size());
}
BENCHMARK(BM_DidOpen60MBToDiagnostics)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
