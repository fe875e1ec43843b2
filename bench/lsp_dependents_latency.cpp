// Time from a didChange of a file that 50 open documents include to the
// last of their publishDiagnostics notifications, measured through the
// pipes of a running trovik-lsp: every document that includes the file is
// analysed again from its own editor text and the file's unsaved text.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace {

using trovik::lsp::path_to_uri;
using trovik::lsp::testing::LspProcess;
using trovik::lsp::testing::TempDir;

constexpr int kDocuments = 50;
constexpr int kCommonFunctions = 30;

// The shared include: a struct, a uniform and small functions; `scale`
// changes with each edit.
std::string common_text(int scale) {
    std::string text = fmt::format(
        "struct Light {{\n  color: vec3<f32>,\n  intensity: f32,\n}}\n"
        "@group(0) @binding(0) var<uniform> light: Light;\n"
        "const SCALE: f32 = {}.0;\n",
        scale);
    for (int i = 0; i < kCommonFunctions; ++i) {
        text += fmt::format("fn shade_{0}(x: f32) -> f32 {{\n  let y = x * SCALE + {0}.0;\n  return y * light.intensity;\n}}\n", i);
    }
    return text;
}

// One of the documents: the include, then an entry point of its own.
std::string document_text(int index) {
    return fmt::format(
        "#include \"common.wgsl\"\n"
        "@fragment\n"
        "fn fs_{0}() -> @location(0) vec4<f32> {{\n"
        "  let a = shade_{1}(1.0) + shade_{2}(2.0);\n"
        "  return vec4<f32>(light.color * a, 1.0);\n"
        "}}\n",
        index, index % kCommonFunctions, (index * 7) % kCommonFunctions);
}

struct Session {
    TempDir dir;
    std::unique_ptr<LspProcess> server;
    std::string common_uri;
    int version = 1;

    Session() {
        const std::filesystem::path root = std::filesystem::canonical(dir.path());
        common_uri = path_to_uri(dir.write("common.wgsl", common_text(1)));
        server = std::make_unique<LspProcess>(root);
        server->initialize({{"capabilities", nlohmann::json::object()}, {"rootUri", path_to_uri(root)}});
        open(common_uri, common_text(1));
        for (int i = 0; i < kDocuments; ++i) {
            const std::string text = document_text(i);
            open(path_to_uri(dir.write(fmt::format("doc_{:02}.wgsl", i), text)), text);
        }
    }

    void open(const std::string& uri, const std::string& text) {
        server->notify("textDocument/didOpen",
                       {{"textDocument", {{"uri", uri}, {"languageId", "wgsl"}, {"version", 1}, {"text", text}}}});
        server->diagnostics_for(uri);
    }
};

void BM_IncludeChangeToDependentsDiagnostics_50Documents(benchmark::State& state) {
    static Session session;
    for (auto _ : state) {
        ++session.version;
        session.server->notify(
            "textDocument/didChange",
            {{"textDocument", {{"uri", session.common_uri}, {"version", session.version}}},
             {"contentChanges", nlohmann::json::array({{{"text", common_text(session.version)}}})}});
        // The include itself, then each of its documents once.
        std::set<std::string> published;
        while (published.size() < kDocuments + 1) {
            auto message = session.server->receive();
            if (!message || (*message)["method"] != "textDocument/publishDiagnostics" ||
                !(*message)["params"]["diagnostics"].empty() ||
                !published.insert((*message)["params"]["uri"].get<std::string>()).second) {
                state.SkipWithError("unexpected message");
                return;
            }
        }
    }
}
BENCHMARK(BM_IncludeChangeToDependentsDiagnostics_50Documents)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
