// Uniformity analysis: barriers, derivatives and implicit-derivative
// sampling in non-uniform control flow are errors placed at the operation,
// also when the non-uniform branch is in a caller; diagnostic filters turn
// the filterable rules off.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

constexpr std::string_view kTexture =
    "@group(0) @binding(0) var t: texture_2d<f32>; @group(0) @binding(1) var s: sampler;\n";

std::string with_texture(std::string_view body) { return std::string(kTexture) + std::string(body); }

const ValidationCase kCases[] = {
    // Barriers follow the control flow of invocation-dependent values.
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { workgroupBarrier(); }", "", ""},
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { if i == 0u { workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"@compute @workgroup_size(64) fn cs(@builtin(workgroup_id) w: vec3u) { if w.x == 0u { workgroupBarrier(); } }",
     "", ""},
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { if i == 0u { return; } "
     "workgroupBarrier(); }",
     "uniform control flow", "workgroupBarrier"},
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { loop { if i > 2u { break; } "
     "workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"@compute @workgroup_size(64) fn cs() { for (var k = 0u; k < 4u; k++) { workgroupBarrier(); } }", "", ""},
    // Values through variables, private memory and pointers.
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { var v = i; v = 0u; "
     "if v == 0u { workgroupBarrier(); } }",
     "", ""},
    {"@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) { var v = 0u; if i > 1u { v = 1u; } "
     "if v == 0u { workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"var<private> p: u32; @compute @workgroup_size(64) fn cs() { if p == 0u { workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"fn store_to(o: ptr<function, u32>, v: u32) { *o = v; } @compute @workgroup_size(64) "
     "fn cs(@builtin(local_invocation_index) i: u32) { var v = 0u; store_to(&v, i); if v == 0u { workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"fn store_to(o: ptr<function, u32>, v: u32) { *o = v; } @compute @workgroup_size(64) "
     "fn cs(@builtin(local_invocation_index) i: u32) { var v = 0u; store_to(&v, 3u); if v == 0u { workgroupBarrier(); } }",
     "", ""},
    {"fn store_to(o: ptr<function, u32>) { *o = 1u; } @compute @workgroup_size(64) fn cs() { var k = 0u; "
     "loop { var v = 0u; continuing { store_to(&v); k += v; break if k > 3u; } } }",
     "", ""},
    {"var<workgroup> w: u32; @compute @workgroup_size(64) fn cs() { if workgroupUniformLoad(&w) == 0u { "
     "workgroupBarrier(); } }",
     "", ""},
    // The error stays at the operation when the branch is in the caller.
    {"fn sync() {\n workgroupBarrier(); }\n@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) "
     "{ if i == 0u { sync(); } }",
     "uniform control flow", "workgroupBarrier"},
    {"fn sync() { workgroupBarrier(); } @compute @workgroup_size(64) fn cs() { sync(); }", "", ""},
    {"fn id(x: u32) -> u32 { return x; } @compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) i: u32) "
     "{ if id(i) == 0u { workgroupBarrier(); } }",
     "uniform control flow", "workgroupBarrier"},
};

class ValidateUniformity : public ::testing::TestWithParam<ValidationCase> {};
TEST_P(ValidateUniformity, Case) { testing::expect_validation(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Table, ValidateUniformity, ::testing::ValuesIn(kCases));

// Derivatives and sampling, with the diagnostic filters that govern them.
TEST(ValidateUniformity, DerivativesAndFilters) {
    const std::string fs = "@fragment fn fs(@location(0) uv: vec2f) -> @location(0) vec4f {";
    struct Case {
        std::string source;
        std::string_view message;
        std::string_view span;
    };
    const Case cases[] = {
        {with_texture(fs + " return textureSample(t, s, uv); }"), "", ""},
        {with_texture(fs + " if uv.x > 0.5 { return textureSample(t, s, uv); } return vec4f(); }"),
         "uniform control flow", "textureSample"},
        {with_texture(fs + " if uv.x > 0.5 { return textureSampleLevel(t, s, uv, 0.0); } return vec4f(); }"), "", ""},
        {with_texture(fs + " if uv.x > 0.5 && dpdx(uv.x) > 0.0 { discard; } return vec4f(); }"),
         "uniform control flow", "dpdx"},
        {with_texture(fs + " if dpdx(uv.x) > 0.0 && uv.x > 0.5 { discard; } return vec4f(); }"), "", ""},
        {with_texture(fs + " if uv.x > 0.5 { discard; } return textureSample(t, s, uv); }"), "", ""},
        {"diagnostic(off, derivative_uniformity);\n" + with_texture(fs +
                      " if uv.x > 0.5 { return textureSample(t, s, uv); } return vec4f(); }"),
         "", ""},
        {with_texture("@diagnostic(warning, derivative_uniformity) " + fs +
                      " if uv.x > 0.5 { return textureSample(t, s, uv); } return vec4f(); }"),
         "", ""},
        {with_texture(fs + " if uv.x > 0.5 @diagnostic(off, derivative_uniformity) { return textureSample(t, s, uv); }"
                           " return vec4f(); }"),
         "", ""},
    };
    for (const Case& c : cases) testing::expect_validation({c.source, c.message, c.span});
}

}  // namespace
}  // namespace trovik::wgsl
