// Declaration rules: address spaces, store types, bindings, initializers,
// access modes, struct members, buffer layout, language features, overrides
// and attribute placement. Each rejected case sits next to an accepted twin.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

// Each row is a source, a fragment of the expected error and the source text the error points at;
// both are empty when the source must pass. Twins differ in one detail: a workgroup array may take
// an override size while a private one may not, @size(8) is below vec3f's 12 bytes, and @id(65536)
// is one past the largest id, 65535. array<f32, 4> passes in the uniform address space because
// arrays are not rounded to 16 bytes there.
const ValidationCase kCases[] = {
    // Address spaces and store types.
    {"var<private> a: i32;", "", ""},
    {"var a: i32;", "needs an address space", "a"},
    {"@group(0) @binding(0) var t: texture_2d<f32>;", "", ""},
    {"@group(0) @binding(0) var<private> t: texture_2d<f32>;", "takes no address space", "private"},
    {"var<workgroup> w: array<u32, 4>;", "", ""},
    {"var<workgroup> w: u32 = 1u;", "cannot have an initializer", "1u"},
    {"var<private> p: ptr<private, i32>;", "cannot be stored", "ptr<private, i32>"},
    {"var<private> r: array<f32>;", "cannot be stored", "array<f32>"},
    {"override n: u32 = 4u; var<workgroup> w: array<f32, n>;", "", ""},
    {"override n: u32 = 4u; var<private> w: array<f32, n>;", "cannot be stored", "array<f32, n>"},
    {"var<workgroup> a: atomic<u32>;", "", ""},
    {"var<private> a: atomic<u32>;", "cannot be stored", "atomic<u32>"},
    {"fn f() { var a: i32; }", "", ""},
    {"fn f() { var<private> a: i32; }", "'function' address space", "private"},
    // Resources.
    {"@group(0) @binding(0) var<uniform> u: vec4f;", "", ""},
    {"var<uniform> u: vec4f;", "needs @group and @binding", "u"},
    {"@group(0) @binding(0) var<private> p: f32;", "apply only to resources", "@group(0)"},
    {"@group(0) @binding(0) var<storage> b: array<u32>;", "", ""},
    {"@group(0) @binding(0) var<storage> b: array<bool, 2>;", "cannot be stored", "array<bool, 2>"},
    {"@group(0) @binding(0) var<storage, write> b: array<u32>;", "'read' or 'read_write'", "write"},
    {"@group(0) @binding(0) var<uniform, read> u: vec4f;", "access mode", "read"},
    // Pointer types carry an access mode only into the storage address space.
    {"@group(0) @binding(0) var<storage> s: f32; fn f(p: ptr<storage, f32, read>) {}", "", ""},
    {"fn f(p: ptr<function, f32, read_write>) {}", "access mode", "read_write"},
    {"var<private> x: f32; fn f() { let p: ptr<private, f32, read_write> = &x; }", "access mode", "read_write"},
    {"@group(0) @binding(0) var<uniform> u: array<f32>;", "cannot be stored", "array<f32>"},
    // Buffer layout: members at multiples of their alignment, the uniform
    // address space included (no 16-byte rounding of arrays and structs).
    {"struct S { a: f32, @align(16) v: vec4f } @group(0) @binding(0) var<storage> s: S;", "", ""},
    {"struct S { a: f32, @align(4) v: vec4f } @group(0) @binding(0) var<storage> s: S;", "multiple of 16",
     "@align(4)"},
    {"struct S { @align(8) v: vec4f } @group(0) @binding(0) var<uniform> s: S;", "multiple of 16", "@align(8)"},
    {"@group(0) @binding(0) var<uniform> u: array<vec4f, 4>;", "", ""},
    {"@group(0) @binding(0) var<uniform> u: array<f32, 4>;", "", ""},
    {"struct I { x: f32 } struct S { a: f32, i: I } @group(0) @binding(0) var<uniform> s: S;", "", ""},
    {"struct I { x: f32 } struct S { i: I, b: f32 } @group(0) @binding(0) var<uniform> s: S;", "", ""},
    // Struct members.
    {"struct S { a: array<f32>, n: u32 }", "last member", "array<f32>"},
    {"struct S { n: u32, a: array<f32> }", "", ""},
    {"struct S { t: texture_2d<f32> }", "cannot be a struct member", "texture_2d<f32>"},
    {"struct S { @size(8) v: vec3f }", "at least 12", "@size(8)"},
    {"struct S { @size(16) v: vec3f }", "", ""},
    // Language features: those browsers ship, and no others.
    {"requires buffer_view, linear_indexing, uniform_buffer_standard_layout;", "", ""},
    {"requires buffer_view, texel_buffers;", "'texel_buffers' is not available", "texel_buffers"},
    {"requires f16;", "unknown language feature", "f16"},
    // Overrides.
    {"@id(1) override a: u32; @id(2) override b: u32;", "", ""},
    {"@id(1) override a: u32; @id(1) override b: u32;", "used twice", "@id(1)"},
    {"@id(65536) override a: u32;", "larger than 65535", "@id(65536)"},
    // Attribute placement.
    {"@group(0) @group(1) @binding(0) var<uniform> u: f32;", "duplicate attribute", "@group(1)"},
    {"@binding(0) override o: u32;", "not allowed here", "@binding(0)"},
    {"fn f(@group(0) x: f32) {}", "not allowed here", "@group(0)"},
    {"@must_use fn f() -> i32 { return 1; }", "", ""},
    {"@must_use fn f() {}", "only to functions that return a value", "@must_use"},
    {"@diagnostic(off, derivative_uniformity) @diagnostic(warning, subgroup_uniformity) fn f() {}", "", ""},
    {"@diagnostic(off, derivative_uniformity) @diagnostic(warning, derivative_uniformity) fn f() {}",
     "duplicate attribute", "@diagnostic(warning, derivative_uniformity)"},
    {"diagnostic(off, derivative_uniformity); diagnostic(info, derivative_uniformity);", "only one severity",
     "diagnostic(info, derivative_uniformity);"},
    // f16 in types.
    {"enable f16; var<private> h: f16;", "", ""},
    {"fn f() { let x: array<i32, 2> = array(1, 2); }", "", ""},
    {"@group(0) @binding(0) var<storage> b: array<f32>; fn f() { let c = b; }", "cannot hold", "b"},
};

// Fixture with no state of its own; each instance receives one ValidationCase.
class ValidateDeclarations : public ::testing::TestWithParam<ValidationCase> {};

// These rows carry no name, so the whole case goes to the front-end check, where the buffer-view
// table instead unwraps a NamedCase.
TEST_P(ValidateDeclarations, Case) { testing::expect_front_end(GetParam()); }

// Without a name generator, GoogleTest names each instance by its index, as in
// Table/ValidateDeclarations.Case/12, so a failure is found by its position in kCases, and
// inserting a row renumbers every row after it.
INSTANTIATE_TEST_SUITE_P(Table, ValidateDeclarations, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace trovik::wgsl
