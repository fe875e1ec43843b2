// Statement and function rules of validation: control-flow placement,
// behavior analysis, switch clauses, discard, discarded results, pointer
// parameters and alias analysis.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

// Rows whose expected span is "}" or "loop" check only the text, so any closing brace or loop
// keyword under the first span satisfies them. They don't pin which one. The rows fix these
// outcomes: a while true loop whose body returns still needs a return after it, while for (;;)
// does not. A for loop's break leaves only that for, so the enclosing loop never exits. Moving let
// k ahead of the continue turns the skips-a-declaration error into a valid function. The
// duplicate-case row expects the span on K, the later of the two equal values.
const ValidationCase kStatementCases[] = {
    // Behavior analysis: a function with a result returns on every path.
    {"fn f(x: i32) -> i32 { if x > 0 { return 1; } else { return 2; } }", "", ""},
    {"fn f(x: i32) -> i32 { if x > 0 { return 1; } }", "must return a value", "}"},
    {"fn f() -> i32 { loop { return 1; } }", "", ""},
    {"fn f() -> i32 { var i = 0; loop { if i > 3 { break; } i++; } }", "must return a value", "}"},
    {"fn f() -> i32 { loop { continuing { break if true; } } }", "must return a value", "}"},
    {"fn f(x: i32) -> i32 { switch x { case 0 { return 1; } default { return 2; } } }", "", ""},
    {"fn f(x: i32) -> i32 { switch x { case 0 { break; } default { return 2; } } }", "must return a value", "}"},
    {"fn f() -> i32 { while true { return 1; } }", "must return a value", "}"},
    {"fn f() -> i32 { for (;;) { return 1; } }", "", ""},
    // Every loop has a way out: a break that leaves it (not only a switch), or a return.
    {"fn f() { loop { } }", "never exits", "loop"},
    {"fn f() { loop { if true { return; } } }", "", ""},
    {"fn f() { loop { continuing { break if true; } } }", "", ""},
    {"fn f() { var i = 0; while true { i++; } }", "", ""},
    {"fn f() { loop { for (var i = 0; i < 4; i++) { break; } } }", "never exits", "loop"},
    {"fn f() -> i32 { loop { } }", "never exits", "loop"},
    // Placement of break, continue, return.
    {"fn f() { break; }", "outside of a loop or switch", "break;"},
    {"fn f() { loop { break; } }", "", ""},
    {"fn f(x: i32) { switch x { default { continue; } } }", "outside of a loop", "continue;"},
    {"fn f(x: i32) { loop { if x > 0 { break; } switch x { default { continue; } } } }", "", ""},
    {"fn f() { loop { continuing { break; } } }", "use 'break if'", "break;"},
    {"fn f() { loop { continuing { loop { break; } break if true; } } }", "", ""},
    {"fn f() { loop { continuing { continue; } } }", "continuing block", "continue;"},
    {"fn f() { loop { continuing { return; } } }", "'return' is not allowed", "return;"},
    // A continue may not skip a declaration the continuing block uses.
    {"fn f(s: bool) { var t = 0; loop { if s { continue; } let k = 2; continuing { t += k; break if t > 9; } } }",
     "skips a declaration", "continue;"},
    {"fn f(s: bool) { var t = 0; loop { let k = 2; if s { continue; } continuing { t += k; break if t > 9; } } }",
     "", ""},
    // Switch clauses.
    {"fn f(x: i32) { switch x { case 1 { } case 2, default { } } }", "", ""},
    {"fn f(x: i32) { switch x { case 1 { } } }", "exactly one default", "x"},
    {"fn f(x: i32) { switch x { default { } case 1, default { } } }", "exactly one default", "default"},
    {"const K = 2; fn f(x: i32) { switch x { case 2 { } case K { } default { } } }", "duplicate case value 2", "K"},
    // Discard only in the fragment stage.
    {"fn cull() { discard; } @fragment fn fs() { cull(); }", "", ""},
    {"fn cull() { discard; } @vertex fn vs() -> @builtin(position) vec4f { cull(); return vec4f(); }",
     "only allowed in the fragment stage", "discard;"},
    // Results that must be used.
    {"fn f() { _ = abs(1.0); }", "", ""},
    {"fn f() { abs(1.0); }", "must be used", "abs"},
    {"@must_use fn g() -> i32 { return 1; } fn f() { g(); }", "must be used", "g"},
    {"fn g() -> i32 { return 1; } fn f() { g(); }", "", ""},
    {"fn f() { vec3f(1.0); }", "value constructor", "vec3f"},
    // Phony assignment discards constructible values, pointers, textures and samplers.
    {"@group(0) @binding(0) var t: texture_2d<f32>; @group(0) @binding(1) var s: sampler; fn f() { _ = t; _ = s; }",
     "", ""},
    {"@group(0) @binding(0) var<storage> b: array<f32>; fn f() { _ = &b; _ = b[0]; }", "", ""},
    {"struct S { n: u32, a: array<f32> } @group(0) @binding(0) var<storage> b: S; fn f() { _ = b; }",
     "cannot be assigned to '_'", "b"},
    {"var<workgroup> a: array<atomic<u32>, 4>; fn f() { _ = a; }", "cannot be assigned to '_'", "a"},
};

// Passing &a for both pointer parameters is rejected when g writes through one of them and
// accepted when g only reads both. It is still rejected when the write happens in h, a callee of
// g, so the check follows writes through calls. The module-scope rows mirror this with x and a
// private pointer. The expected span "&a" occurs twice in g(&a, &a), and the text comparison
// accepts either.
const ValidationCase kFunctionCases[] = {
    {"fn g(a: array<f32, 4>, t: texture_2d<f32>, p: ptr<private, i32>) {}", "", ""},
    {"fn g(a: atomic<u32>) {}", "cannot be a parameter type", "atomic<u32>"},
    {"fn g() -> texture_2d<f32> {}", "cannot be a return type", "texture_2d<f32>"},
    {"fn g(p: ptr<function, i32>, q: ptr<function, i32>) { *p = *q; } fn f() { var a = 0; var b = 0; g(&a, &b); }",
     "", ""},
    {"fn g(p: ptr<function, i32>, q: ptr<function, i32>) { *p = *q; } fn f() { var a = 0; g(&a, &a); }",
     "refer to the same memory", "&a"},
    {"fn g(p: ptr<function, i32>, q: ptr<function, i32>) -> i32 { return *p + *q; } fn f() { var a = 0; _ = g(&a, &a); }",
     "", ""},
    {"var<private> x: i32; fn g(p: ptr<private, i32>) { x = *p; } fn f() { g(&x); }", "aliases module-scope",
     "&x"},
    {"var<private> x: i32; fn g(p: ptr<private, i32>) -> i32 { return x + *p; } fn f() { _ = g(&x); }", "", ""},
    {"fn h(p: ptr<function, i32>) { *p = 1; } fn g(p: ptr<function, i32>, q: ptr<function, i32>) { h(p); _ = *q; }"
     " fn f() { var a = 0; g(&a, &a); }",
     "refer to the same memory", "&a"},
};

// A separate fixture per table gives each its own suite name, so a failing index can be traced to
// the table it came from.
class ValidateStatements : public ::testing::TestWithParam<ValidationCase> {};
TEST_P(ValidateStatements, Case) { testing::expect_validation(GetParam()); }
// Unnamed instances are numbered by their position in kStatementCases, so inserting a row
// renumbers the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, ValidateStatements, ::testing::ValuesIn(kStatementCases));

// Parameter and return type rules and pointer aliasing run through the same expect_validation
// check as the statement rows.
class ValidateFunctions : public ::testing::TestWithParam<ValidationCase> {};
TEST_P(ValidateFunctions, Case) { testing::expect_validation(GetParam()); }
// Instances are numbered by position in kFunctionCases, independently of the statement table.
INSTANTIATE_TEST_SUITE_P(Table, ValidateFunctions, ::testing::ValuesIn(kFunctionCases));

}  // namespace
}  // namespace trovik::wgsl
