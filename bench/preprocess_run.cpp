// Throughput of whole preprocessor runs over in-memory texts.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "preprocess/preprocess.h"

namespace {

using trovik::preprocess::PreprocessOptions;
using trovik::preprocess::preprocess_text;

// WGSL-looking lines without directives, repeated up to `bytes`.
std::string plain_text(std::size_t bytes) {
    // The block holds 13 WGSL-like lines with no '#' directive, so every line is ordinary text for
    // the preprocessor.
    static const char* const block[] = {
        "struct VertexOutput {",
        "    @builtin(position) position: vec4<f32>,",
        "    @location(0) uv: vec2<f32>,",
        "};",
        "",
        "@group(0) @binding(0) var<uniform> camera: mat4x4<f32>;",
        "@vertex",
        "fn vs_main(@location(0) pos: vec3<f32>, @location(1) uv: vec2<f32>) -> VertexOutput {",
        "    var out: VertexOutput;",
        "    out.position = camera * vec4<f32>(pos, 1.0); // clip space",
        "    out.uv = uv * 0.5 + vec2<f32>(0.25, 0.25);",
        "    return out;",
        "}",
    };
    std::string text;
    text.reserve(bytes + 128);
    // The size is checked only between whole blocks, so the text always ends with a complete block
    // and may run past `bytes` by less than one block's length.
    while (text.size() < bytes) {
        for (const char* line : block) {
            text += line;
            text += '\n';
        }
    }
    return text;
}

void report(benchmark::State& state, std::size_t bytes) {
    // Bytes processed are iterations times the input size; for example, 4 iterations over a 10 MiB
    // text report 40 MiB. Both factors are widened to int64 before multiplying, so large counts do
    // not overflow int.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_PlainText(benchmark::State& state) {
    // The 10 MiB text is built before the timed loop, so building it is not part of the measured
    // time.
    const std::string text = plain_text(10 * 1024 * 1024);
    const PreprocessOptions options;
    for (auto _ : state) {
        auto result = preprocess_text(text, "bench.wgsl", options);
        // DoNotOptimize keeps the result observable, so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(result);
    }
    report(state, text.size());
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

void BM_PlainTextWithUnusedDefines(benchmark::State& state) {
    const std::string text = plain_text(10 * 1024 * 1024);
    PreprocessOptions options;
    // The 100 names CONFIG_FLAG_0 to CONFIG_FLAG_99 never occur in the plain text. Any difference
    // from BM_PlainText therefore comes from carrying the defines in the options.
    for (int i = 0; i < 100; ++i) options.defines[fmt::format("CONFIG_FLAG_{}", i)] = std::to_string(i);
    for (auto _ : state) {
        auto result = preprocess_text(text, "bench.wgsl", options);
        benchmark::DoNotOptimize(result);
    }
    report(state, text.size());
}
BENCHMARK(BM_PlainTextWithUnusedDefines)->Unit(benchmark::kMillisecond);

// A shader of about 1 MB that defines 20 object-like and 5 function-like
// macros and uses several of them on most lines.
std::string macro_shader() {
    std::string text;
    // Defines K0 to K19, which expand to the float literals 0.0 to 19.0.
    for (int i = 0; i < 20; ++i) text += fmt::format("#define K{} {}.0\n", i, i);
    text += "#define MUL(a, b) ((a) * (b))\n";
    text += "#define ADD(a, b) ((a) + (b))\n";
    text += "#define SAT(x) clamp(x, 0.0, 1.0)\n";
    text += "#define LERP(a, b, t) mix(a, b, t)\n";
    text += "#define SQ(x) ((x) * (x))\n";
    text += "fn f() {\n";
    // Lines are appended until the text reaches 1 MiB. n % 5 chooses the pattern, so four of every
    // five lines use macros and the fifth is a plain comment.
    for (int n = 0; text.size() < 1024 * 1024; ++n) {
        const int a = n % 20;
        // The second constant never equals the first, because their difference 6n + 3 is odd and
        // so never a multiple of 20. For example, n = 1 gives a = 1 and b = 10.
        const int b = (n * 7 + 3) % 20;
        switch (n % 5) {
            case 0: text += fmt::format("    let v{} = MUL(K{}, K{}) + K{};\n", n, a, b, a); break;
            case 1: text += fmt::format("    let v{} = ADD(K{}, SQ(K{}));\n", n, a, b); break;
            case 2: text += fmt::format("    let v{} = SAT(K{} * value) - K{};\n", n, a, b); break;
            case 3: text += fmt::format("    let v{} = LERP(K{}, K{}, 0.5);\n", n, a, b); break;
            default: text += fmt::format("    // plain line {} without a macro\n", n); break;
        }
    }
    text += "}\n";
    return text;
}

void BM_MacroShader(benchmark::State& state) {
    const std::string text = macro_shader();
    const PreprocessOptions options;
    for (auto _ : state) {
        auto result = preprocess_text(text, "bench.wgsl", options);
        benchmark::DoNotOptimize(result);
    }
    report(state, text.size());
}
BENCHMARK(BM_MacroShader)->Unit(benchmark::kMillisecond);

}  // namespace
