// Built-in calls in WGSL source: texture functions on every texture kind,
// atomics, arrayLength, workgroupUniformLoad and result structures. Each
// case is a statement that must resolve, or must fail on its own line.

#include <gtest/gtest.h>

#include <string>

#include "resolve_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::error_line;

struct Case {
    const char* statement;
    bool valid;
};

// Builds the full source and checks where resolution fails. statement_line is the line the
// statement lands on: the prelude's line count plus one, because the prelude ends with the opening
// line of a function.
void check(const std::string& prelude, std::uint32_t statement_line, const Case& c) {
    // The statement goes on a single line and the appended brace closes the function body. A case
    // holding two statements, such as a let followed by its use, still reports on that one line.
    const std::string source = prelude + "    " + c.statement + "\n}\n";
    std::string message;
    // error_line yields no value when the source resolves, else the line of the first error, and
    // it fills message for the failure output.
    auto line = error_line(source, &message);
    if (c.valid) {
        EXPECT_EQ(line, std::nullopt) << c.statement << "\n" << message;
    } else {
        // An invalid case must fail on its own line, not merely somewhere in the source.
        EXPECT_EQ(line, statement_line) << c.statement << "\n" << message;
    }
}

const char* kTextures =
    "@group(0) @binding(0) var t2: texture_2d<f32>;\n"
    "@group(0) @binding(1) var t2a: texture_2d_array<f32>;\n"
    "@group(0) @binding(2) var tc: texture_cube<f32>;\n"
    "@group(0) @binding(3) var t3: texture_3d<f32>;\n"
    "@group(0) @binding(4) var t1: texture_1d<f32>;\n"
    "@group(0) @binding(5) var tu: texture_2d<u32>;\n"
    "@group(0) @binding(6) var td: texture_depth_2d;\n"
    "@group(0) @binding(7) var tda: texture_depth_2d_array;\n"
    "@group(0) @binding(8) var tms: texture_multisampled_2d<f32>;\n"
    "@group(0) @binding(9) var tdms: texture_depth_multisampled_2d;\n"
    "@group(0) @binding(10) var tex: texture_external;\n"
    "@group(0) @binding(11) var sw: texture_storage_2d<rgba8unorm, write>;\n"
    "@group(0) @binding(12) var sr: texture_storage_2d<r32uint, read>;\n"
    "@group(0) @binding(13) var srw: texture_storage_2d_array<rgba32sint, read_write>;\n"
    "@group(0) @binding(14) var s: sampler;\n"
    "@group(0) @binding(15) var sc: sampler_comparison;\n"
    "@group(0) @binding(16) var tca: texture_cube_array<f32>;\n"
    "fn f(uv: vec2<f32>, i: i32, u: u32, x: f32) {\n";

// The cases show the rules kept. An offset must be a constant vec2 within -8 to 7: vec2(7, -8)
// passes, while vec2(8, 0) and a let-bound offset fail. Cube textures take no offset, and an array
// index must be an integer. Abstract integer coordinates convert to f32 while i32 ones do not, and
// multisampled or u32 textures cannot be sampled.
TEST(BuiltinCalls, TextureSampling) {
    const Case cases[] = {
        {"let r: vec4<f32> = textureSample(t2, s, uv);", true},
        {"let r: vec4<f32> = textureSample(t2, s, uv, vec2(7, -8));", true},
        {"let r = textureSample(t2, s, uv, vec2(8, 0));", false},
        {"let o = vec2(1, 1); let r = textureSample(t2, s, uv, o);", false},
        {"let r = textureSample(tc, s, vec3(0.0), vec3(1));", false},
        {"let r: vec4<f32> = textureSample(t2a, s, uv, u);", true},
        {"let r = textureSample(t2a, s, uv, x);", false},
        {"let r = textureSample(t2, s, vec2(1, 2));", true},
        {"let r = textureSample(t2, s, vec2(i, i));", false},
        {"let r: vec4<f32> = textureSample(tca, s, vec3(0.0), 0);", true},
        {"let r: f32 = textureSample(td, s, uv);", true},
        {"let r = textureSample(tms, s, uv);", false},
        {"let r = textureSample(tu, s, uv);", false},
        {"let r: vec4<f32> = textureSampleLevel(t1, s, x, 0.0);", true},
        {"let r: f32 = textureSampleLevel(td, s, uv, 0);", true},
        {"let r = textureSampleLevel(td, s, uv, 0.5);", false},
        {"let r = textureSampleLevel(sr, s, uv, 0.0);", false},
        {"let r: f32 = textureSampleCompare(td, sc, uv, 0.5);", true},
        {"let r = textureSampleCompare(td, s, uv, 0.5);", false},
        {"let r: f32 = textureSampleCompareLevel(tda, sc, uv, 1, 0.5, vec2(0));", true},
        {"let r: vec4<f32> = textureSampleGrad(t3, s, vec3(0.0), vec3(0.0), vec3(0.0));", true},
        {"let r = textureSampleGrad(t2, s, uv, uv);", false},
        {"let r: vec4<f32> = textureSampleBias(t2a, s, uv, i, 1.0, vec2(0));", true},
        {"let r = textureSampleBias(t1, s, x, 1.0);", false},
        {"let r: vec4<f32> = textureSampleBaseClampToEdge(tex, s, uv);", true},
        {"let r = textureSampleBaseClampToEdge(t2a, s, uv);", false},
    };
    for (const Case& c : cases) check(kTextures, 19, c);
}

// Colour textures take a leading constant component from 0 to 3; 4 and the run-time i are
// rejected, and leaving it out fails. Depth textures take no component, and adding one is an
// error.
TEST(BuiltinCalls, TextureGather) {
    const Case cases[] = {
        {"let r: vec4<f32> = textureGather(3, t2, s, uv);", true},
        {"let r: vec4<u32> = textureGather(0u, tu, s, uv, vec2(-8));", true},
        {"let r = textureGather(4, t2, s, uv);", false},
        {"let r = textureGather(i, t2, s, uv);", false},
        {"let r: vec4<f32> = textureGather(td, s, uv);", true},
        {"let r = textureGather(0, td, s, uv);", false},
        {"let r = textureGather(t2, s, uv);", false},
        {"let r: vec4<f32> = textureGatherCompare(tda, sc, uv, u, 0.5);", true},
        {"let r = textureGatherCompare(t2, sc, uv, 0.5);", false},
    };
    for (const Case& c : cases) check(kTextures, 19, c);
}

// textureLoad needs a level for sampled textures but not for external or storage ones. It takes
// integer coordinates only and rejects cube and write-only storage textures. textureStore needs a
// writable storage texture and a value of the texel's sample type, so vec4(1.0) fails on the
// rgba32sint array while vec4(1) passes.
TEST(BuiltinCalls, TextureLoadStoreAndQueries) {
    const Case cases[] = {
        {"let r: vec4<u32> = textureLoad(tu, vec2(0), 0);", true},
        {"let r = textureLoad(t2, vec2(0));", false},
        {"let r = textureLoad(t2, vec2(0.5), 0);", false},
        {"let r = textureLoad(tc, vec3(0), 0);", false},
        {"let r: vec4<f32> = textureLoad(tex, vec2(0u));", true},
        {"let r = textureLoad(tex, vec2(0), 0);", false},
        {"let r: vec4<f32> = textureLoad(tms, vec2(0), 1);", true},
        {"let r: f32 = textureLoad(tdms, vec2(0), 1u);", true},
        {"let r: vec4<u32> = textureLoad(sr, vec2(0));", true},
        {"let r = textureLoad(sw, vec2(0));", false},
        {"let r: vec4<i32> = textureLoad(srw, vec2(0), 1);", true},
        {"textureStore(sw, vec2(0), vec4(1.0));", true},
        {"textureStore(sr, vec2(0), vec4(1u));", false},
        {"textureStore(srw, vec2(0), 0, vec4(1.0));", false},
        {"textureStore(srw, vec2(0), 0, vec4(1));", true},
        {"let d: vec2<u32> = textureDimensions(t2);", true},
        {"let d: vec3<u32> = textureDimensions(t3, 1);", true},
        {"let d: u32 = textureDimensions(t1);", true},
        {"let d: vec2<u32> = textureDimensions(tex);", true},
        {"let d = textureDimensions(sw, 0);", false},
        {"let n: u32 = textureNumLayers(tda) + textureNumLayers(srw);", true},
        {"let n = textureNumLayers(t2);", false},
        {"let n: u32 = textureNumLevels(tc);", true},
        {"let n = textureNumLevels(sw);", false},
        {"let n: u32 = textureNumSamples(tdms);", true},
        {"let n = textureNumSamples(t2);", false},
    };
    for (const Case& c : cases) check(kTextures, 19, c);
}

const char* kMemory =
    "struct Buf { n: u32, data: array<f32> }\n"
    "@group(1) @binding(0) var<storage, read_write> buf: Buf;\n"
    "@group(1) @binding(1) var<storage, read_write> counter: atomic<u32>;\n"
    "@group(1) @binding(2) var<storage, read_write> plain: u32;\n"
    "@group(1) @binding(3) var<storage, read_write> fixed: array<f32, 4>;\n"
    "@group(1) @binding(4) var<storage, read_write> runtime: array<i32>;\n"
    "var<workgroup> wg: atomic<i32>;\n"
    "var<workgroup> wgv: array<u32, 4>;\n"
    "var<private> pv: u32;\n"
    "fn f(x: f32) {\n";

// Atomics take a pointer to an atomic of matching type, so 1i against atomic<u32> and &plain both
// fail. atomicStore returns nothing, so binding its result fails. arrayLength accepts only
// runtime-sized arrays and workgroupUniformLoad only workgroup variables. modf returns a
// structure, which cannot stand for a plain f32.
TEST(BuiltinCalls, PointersAndResultStructures) {
    // The last block checks constant operands inside run-time calls. Clamp bounds must not be
    // reversed and smoothstep edges must differ. An ldexp exponent of 128 passes for an f32 while
    // 129 fails. Offset plus count in extractBits or insertBits must stay within 32 bits, so 17 +
    // 16 = 33 and 1 + 32 = 33 fail, and the 0x7fffffffffffffff operands must not wrap into range.
    const Case cases[] = {
        {"let r: u32 = atomicAdd(&counter, 1);", true},
        {"atomicAdd(&counter, 1i);", false},
        {"atomicAdd(&plain, 1u);", false},
        {"let r = atomicLoad(counter);", false},
        {"let r: i32 = atomicLoad(&wg) + atomicMax(&wg, -1);", true},
        {"atomicStore(&wg, 2);", true},
        {"let r = atomicStore(&wg, 2);", false},
        {"let r = atomicCompareExchangeWeak(&counter, 0u, 1u); let e: bool = r.exchanged; let o: u32 = r.old_value;",
         true},
        {"let r = atomicCompareExchangeWeak(&counter, 0u);", false},
        {"let n: u32 = arrayLength(&buf.data) + arrayLength(&runtime);", true},
        {"let n = arrayLength(&fixed);", false},
        {"let v: array<u32, 4> = workgroupUniformLoad(&wgv);", true},
        {"let v: i32 = workgroupUniformLoad(&wg);", true},
        {"let v = workgroupUniformLoad(&pv);", false},
        {"let r = frexp(x); let e: i32 = r.exp; let m: f32 = r.fract;", true},
        {"let r = modf(vec2(x)); let w: vec2<f32> = r.whole;", true},
        {"let w: f32 = modf(x);", false},
        // Constant arguments are checked even when the call runs at run time.
        {"let c = clamp(x, 0.0, 1.0) + smoothstep(0.0, 1.0, x) + ldexp(x, 128);", true},
        {"let c = clamp(x, 1.0, 0.0);", false},
        {"let c = smoothstep(1.0, 1.0, x);", false},
        {"let c = ldexp(x, 129);", false},
        {"let b = extractBits(u32(x), 16u, 16u) + insertBits(1u, u32(x), 0u, 32u);", true},
        {"let b = extractBits(u32(x), 17u, 16u);", false},
        {"let b = insertBits(1u, u32(x), 1u, 32u);", false},
        {"let b = extractBits(u32(x), 0x7fffffffffffffff, 0x7fffffffffffffff);", false},
    };
    for (const Case& c : cases) check(kMemory, 11, c);
}

}  // namespace
}  // namespace trovik::wgsl
