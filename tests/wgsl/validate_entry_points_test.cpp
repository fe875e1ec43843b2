// Entry-point rules of validation: stage attributes, @workgroup_size, the
// shader interface (locations, built-ins, interpolation, invariance,
// dual-source blending) and the vertex position output.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

// Each row gives a source, a substring the error message must contain (empty when the source must
// validate), and the exact text under that error's first span. expect_validation asserts that
// every source parses, so rows can only reach validator rules, not syntax errors. The span is
// compared as text. In the @workgroup_size(W, H) row, W is 8i and H is 8u, and the error must sit
// on H rather than W. The row after it shows unsuffixed 8 and 1 mixing with a u32 constant and
// still validating. A vertex entry point returning a struct without @builtin(position) is reported
// at the function name vs.
const ValidationCase kCases[] = {
    // Stage attributes and @workgroup_size.
    {"@compute @workgroup_size(8, 8) fn cs() {}", "", ""},
    {"@compute fn cs() {}", "needs @workgroup_size", "cs"},
    {"@vertex @fragment fn f() -> @builtin(position) vec4f { return vec4f(); }", "only one shader stage",
     "@fragment"},
    {"@fragment @workgroup_size(8) fn fs() {}", "only to compute", "@workgroup_size(8)"},
    {"@workgroup_size(8) fn f() {}", "only to compute", "@workgroup_size(8)"},
    {"const W = 8i; const H = 8u; @compute @workgroup_size(W, H) fn cs() {}", "all be i32 or all be u32", "H"},
    {"const W = 8u; @compute @workgroup_size(W, 8, 1) fn cs() {}", "", ""},
    {"@compute @workgroup_size(1) fn cs() -> @location(0) f32 { return 1.0; }", "cannot return", "f32"},
    // Vertex outputs.
    {"@vertex fn vs() -> @builtin(position) vec4f { return vec4f(); }", "", ""},
    {"@vertex fn vs() {}", "must return @builtin(position)", "vs"},
    {"struct O { @location(0) c: vec4f } @vertex fn vs() -> O { return O(vec4f()); }",
     "must return @builtin(position)", "vs"},
    {"@vertex fn vs() -> @builtin(position) vec3f { return vec3f(); }", "must be of type vec4<f32>", "vec3f"},
    // Interface attributes.
    {"@fragment fn fs(x: f32) {}", "needs @location or @builtin", "x: f32"},
    {"@fragment fn fs() -> vec4f { return vec4f(); }", "needs @location or @builtin", "vec4f"},
    {"struct I { @location(0) a: f32, b: f32 } @fragment fn fs(i: I) {}", "needs @location or @builtin",
     "b: f32"},
    {"struct N { @location(1) u: f32 } struct I { @location(0) a: f32, n: N } @fragment fn fs(i: I) {}",
     "cannot contain a struct", "n: N"},
    {"struct O { @location(0) @builtin(position) p: vec4f } @vertex fn vs() -> O { return O(vec4f()); }",
     "cannot be used together", "@builtin(position)"},
    {"@fragment fn fs(@location(0) @interpolate(flat) b: bool) {}", "numeric scalars or vectors", "@location(0) @interpolate(flat) b: bool"},
    {"fn f(@location(0) x: f32) {}", "only to entry points", "@location(0)"},
    // Built-in values: stage, direction, type, uniqueness.
    {"@compute @workgroup_size(1) fn cs(@builtin(global_invocation_id) g: vec3u) {}", "", ""},
    {"@compute @workgroup_size(1) fn cs(@builtin(global_invocation_id) g: vec3i) {}", "must be of type vec3<u32>",
     "@builtin(global_invocation_id) g: vec3i"},
    {"@fragment fn fs(@builtin(vertex_index) i: u32) {}", "is not a fragment input", "@builtin(vertex_index)"},
    {"@vertex fn vs(@builtin(position) p: vec4f) -> @builtin(position) vec4f { return p; }",
     "is not a vertex input", "@builtin(position)"},
    {"struct O { @location(0) c: vec4f, @builtin(front_facing) f: bool } @fragment fn fs() -> O { return O(vec4f(), true); }",
     "is not a fragment output", "@builtin(front_facing)"},
    {"struct I { @builtin(position) p: vec4f } @fragment fn fs(i: I, @builtin(position) q: vec4f) {}",
     "appears twice", "@builtin(position) q: vec4f"},
    {"enable clip_distances; struct O { @builtin(position) p: vec4f, @builtin(clip_distances) d: array<f32, 2> }"
     " @vertex fn vs() -> O { return O(vec4f(), array<f32, 2>()); }", "", ""},
    {"struct O { @builtin(position) p: vec4f, @builtin(clip_distances) d: array<f32, 2> }"
     " @vertex fn vs() -> O { return O(vec4f(), array<f32, 2>()); }", "requires 'enable clip_distances;'",
     "@builtin(clip_distances)"},
    // Locations.
    {"@fragment fn fs(@location(0) a: f32, @location(1) b: f32) {}", "", ""},
    {"@fragment fn fs(@location(0) a: f32, @location(0) b: f32) {}", "used twice", "@location(0)"},
    {"@fragment fn fs(@location(0) a: f32) -> @location(0) vec4f { return vec4f(a); }", "", ""},
    // Interpolation and invariance.
    {"@fragment fn fs(@location(0) m: u32) {}", "must use @interpolate(flat)", "@location(0) m: u32"},
    {"@fragment fn fs(@location(0) @interpolate(flat) m: u32) {}", "", ""},
    {"@fragment fn fs(@location(0) @interpolate(flat, center) v: f32) {}", "cannot use 'center'",
     "@interpolate(flat, center)"},
    {"@fragment fn fs(@location(0) @interpolate(flat, either) v: f32) {}", "", ""},
    {"@fragment fn fs(@location(0) @interpolate(linear, first) v: f32) {}", "only to flat",
     "@interpolate(linear, first)"},
    {"@fragment fn fs(@builtin(position) @interpolate(flat) p: vec4f) {}", "only to @location",
     "@interpolate(flat)"},
    {"struct O { @builtin(position) @invariant p: vec4f } @vertex fn vs() -> O { return O(vec4f()); }", "", ""},
    {"struct O { @builtin(position) p: vec4f, @location(0) @invariant u: f32 } @vertex fn vs() -> O { return O(vec4f(), 0.0); }",
     "only to @builtin(position)", "@invariant"},
    // Dual-source blending.
    {"enable dual_source_blending; struct O { @location(0) @blend_src(0) a: vec4f, @location(0) @blend_src(1) b: vec4f }"
     " @fragment fn fs() -> O { return O(vec4f(), vec4f()); }", "", ""},
    {"struct O { @location(0) @blend_src(0) a: vec4f, @location(0) @blend_src(1) b: vec4f }"
     " @fragment fn fs() -> O { return O(vec4f(), vec4f()); }", "requires 'enable dual_source_blending;'",
     "@blend_src(0)"},
    {"enable dual_source_blending; struct O { @location(0) @blend_src(0) a: vec4f }"
     " @fragment fn fs() -> O { return O(vec4f()); }", "must both be given", "@blend_src(0)"},
    {"enable dual_source_blending; @fragment fn fs() -> @location(0) @blend_src(0) vec4f { return vec4f(); }",
     "only to members of a fragment output struct", "@blend_src(0)"},
    // Both sources have one type: same size is not enough.
    {"enable dual_source_blending; struct O { @location(0) @blend_src(0) a: vec4f, @location(0) @blend_src(1) b: vec4i }"
     " @fragment fn fs() -> O { return O(vec4f(), vec4i()); }", "must have the same type",
     "@location(0) @blend_src(1) b: vec4i"},
};

// This fixture holds no state. It exists only so that TEST_P can receive one ValidationCase per
// instance.
class ValidateEntryPoints : public ::testing::TestWithParam<ValidationCase> {};

// Parses, then validates. A case with an empty message passes only when validate succeeds.
// Otherwise the error message must contain the substring, and the text under its first span must
// equal the span field. Editing a row's source so that the error moves to another token breaks the
// span check even when the message still matches.
TEST_P(ValidateEntryPoints, Case) { testing::expect_validation(GetParam()); }

// There is no name generator, so gtest names the instances by index
// (Table/ValidateEntryPoints.Case/0, /1, ...). Inserting a row renumbers every later one. The
// PrintTo overload from the support header puts the row's source in the failure output.
INSTANTIATE_TEST_SUITE_P(Table, ValidateEntryPoints, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace trovik::wgsl
