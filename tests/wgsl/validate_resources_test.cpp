// Resource rules of validation per entry point: shared bindings, writable
// storage in the vertex stage, workgroup variables outside compute, and
// built-in functions outside their stages.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

const ValidationCase kCases[] = {
    // Two resources on one binding clash only when one entry point uses both.
    {"@group(0) @binding(0) var<uniform> a: vec4f; @group(0) @binding(0) var<uniform> b: vec4f;"
     " @fragment fn f1() -> @location(0) vec4f { return a; } @fragment fn f2() -> @location(0) vec4f { return b; }",
     "", ""},
    {"@group(0) @binding(0) var<uniform> a: vec4f; @group(0) @binding(0) var<uniform> b: vec4f;"
     " fn read_b() -> vec4f { return b; } @fragment fn f1() -> @location(0) vec4f { return a + read_b(); }",
     "share @group(0) @binding(0)", "@group(0) @binding(0) var<uniform> b: vec4f;"},
    // Writable storage is not for the vertex stage.
    {"@group(0) @binding(0) var<storage, read> r: array<u32>; @vertex fn vs() -> @builtin(position) vec4f "
     "{ return vec4f(f32(r[0])); }",
     "", ""},
    {"@group(0) @binding(0) var<storage, read_write> w: array<u32>; @vertex fn vs() -> @builtin(position) vec4f "
     "{ w[0] = 1u; return vec4f(); }",
     "cannot be used in the vertex stage", "w"},
    // Workgroup memory belongs to compute.
    {"var<workgroup> m: u32; @compute @workgroup_size(1) fn cs() { m = 1u; }", "", ""},
    {"var<workgroup> m: u32; @fragment fn fs() { m = 1u; }", "only be used in the compute stage", "m"},
    // Built-in functions limited to some stages.
    {"@compute @workgroup_size(1) fn cs() { workgroupBarrier(); }", "", ""},
    {"@fragment fn fs() { workgroupBarrier(); }", "cannot be used in the fragment stage", "workgroupBarrier"},
    {"fn d(x: f32) -> f32 { return dpdx(x); } @compute @workgroup_size(1) fn cs() { _ = d(1.0); }",
     "cannot be used in the compute stage", "dpdx"},
};

class ValidateResources : public ::testing::TestWithParam<ValidationCase> {};
TEST_P(ValidateResources, Case) { testing::expect_validation(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Table, ValidateResources, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace trovik::wgsl
