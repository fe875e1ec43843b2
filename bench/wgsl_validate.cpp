// Throughput of the whole front end on one large module: parse (lex, parse,
// resolve) followed by validate. The module repeats a block of realistic
// declarations (structs, resources, helpers with loops and switches, and a
// compute and a fragment entry point) with distinct names; the argument is
// the number of repetitions, so the figures at 1x and 8x show whether the
// cost grows linearly.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "wgsl/front_end.h"
#include "wgsl/parser.h"

namespace {

std::string block(int i) {
    return fmt::format(R"(
struct Particle{0} {{
    position: vec4<f32>,
    velocity: vec4<f32>,
    @size(16) mass: f32,
}}
struct Params{0} {{
    delta: f32,
    count: u32,
    @align(16) gravity: vec3<f32>,
}}
@group({0}) @binding(0) var<uniform> params{0}: Params{0};
@group({0}) @binding(1) var<storage, read_write> particles{0}: array<Particle{0}>;
@group({0}) @binding(2) var tex{0}: texture_2d<f32>;
@group({0}) @binding(3) var samp{0}: sampler;
var<workgroup> tile{0}: array<vec4<f32>, 64>;

fn accumulate{0}(p: ptr<function, vec4<f32>>, v: vec4<f32>, n: u32) -> f32 {{
    var total = 0.0;
    for (var k = 0u; k < n; k++) {{
        switch k % 3u {{
            case 0u: {{ total += v.x; }}
            case 1u, 2u: {{ total -= v.y * 0.5; }}
            default: {{ }}
        }}
        if total > 100.0 {{ break; }}
    }}
    *p = *p + v * total;
    return total;
}}

@compute @workgroup_size(64)
fn simulate{0}(@builtin(global_invocation_id) gid: vec3<u32>, @builtin(local_invocation_index) li: u32) {{
    var acc = tile{0}[li];
    workgroupBarrier();
    let index = gid.x;
    if index >= params{0}.count {{ return; }}
    let weight = accumulate{0}(&acc, particles{0}[index].velocity, 4u);
    tile{0}[li] = acc;
    var p = particles{0}[index];
    p.velocity += vec4<f32>(params{0}.gravity * params{0}.delta, 0.0) * weight;
    p.position += p.velocity * params{0}.delta;
    particles{0}[index] = p;
}}

@fragment
fn shade{0}(@location(0) uv: vec2<f32>, @location(1) @interpolate(flat) id: u32) -> @location(0) vec4<f32> {{
    let base = textureSample(tex{0}, samp{0}, uv);
    let lum = dot(base.rgb, vec3<f32>(0.2126, 0.7152, 0.0722));
    return vec4<f32>(mix(base.rgb, vec3<f32>(lum), 0.25), f32(id % 2u));
}}
)",
                       i);
}

std::string module_text(int copies) {
    std::string text;
    for (int i = 0; i < copies * 200; ++i) text += block(i);
    return text;
}

void BM_ParseAndValidate(benchmark::State& state) {
    const std::string source = module_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto module = trovik::wgsl::parse(source);
        if (!module) {
            state.SkipWithError(module.error().message.c_str());
            return;
        }
        auto info = trovik::wgsl::validate(*module);
        if (!info) {
            state.SkipWithError(info.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
    state.counters["bytes"] = static_cast<double>(source.size());
}

// Parse and resolve alone on the same input, to tell the two costs apart.
void BM_ParseOnly(benchmark::State& state) {
    const std::string source = module_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto module = trovik::wgsl::parse(source);
        if (!module) {
            state.SkipWithError(module.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(module);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

// Lexing and parsing alone: the syntax tree without name resolution.
void BM_SyntaxOnly(benchmark::State& state) {
    const std::string source = module_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = trovik::wgsl::parse_syntax(source);
        if (!tree) {
            state.SkipWithError(tree.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

// Validation alone, on a module parsed once.
void BM_Validate(benchmark::State& state) {
    const std::string source = module_text(static_cast<int>(state.range(0)));
    auto module = trovik::wgsl::parse(source);
    if (!module) {
        state.SkipWithError(module.error().message.c_str());
        return;
    }
    for (auto _ : state) {
        auto info = trovik::wgsl::validate(*module);
        if (!info) {
            state.SkipWithError(info.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

BENCHMARK(BM_ParseAndValidate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntaxOnly)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Validate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
