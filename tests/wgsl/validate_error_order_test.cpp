// Which error validation reports when a module breaks several rules: the
// rules are checked family by family (declarations, function signatures,
// calls, statements, built-in use, entry points, resources, memory limits,
// uniformity), and the first family that finds an error decides, wherever
// in the module the errors stand; within a family the first declaration
// decides. Each case pairs errors of two families with the later family's
// error first in the text.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::NamedCase;

constexpr std::string_view kNonUniformBarrier =
    "@group(0) @binding(0) var<storage, read_write> s: i32;\n"
    "@compute @workgroup_size(1) fn cs() { if s > 0 { workgroupBarrier(); } }\n";

const NamedCase kCases[] = {
    {"UniformityAlone", {kNonUniformBarrier, "must only be called from uniform control flow", "workgroupBarrier"}},
    {"DeclarationAfterUniformity",
     {"@group(0) @binding(0) var<storage, read_write> s: i32;\n"
      "@compute @workgroup_size(1) fn cs() { if s > 0 { workgroupBarrier(); } }\n"
      "var<workgroup> w: u32 = 1u;",
      "cannot have an initializer", "1u"}},
    {"DeclarationAfterStatement",
     {"fn f(x: i32) -> i32 { if x > 0 { return 1; } }\nvar<private> a: atomic<u32>;", "cannot be stored",
      "atomic<u32>"}},
    {"StatementAfterEntryPoint",
     {"@compute fn cs() {}\nfn f(x: i32) -> i32 { if x > 0 { return 1; } }", "must return a value", "}"}},
    // The caller comes first and breaks a later family's rule; its callee,
    // declared after it, breaks an earlier family's.
    {"CalleeDeclaredLaterBreaksAnEarlierRule",
     {"@group(0) @binding(0) var<storage, read_write> s: i32;\n"
      "@compute @workgroup_size(1) fn cs() { if s > 0 { workgroupBarrier(); } _ = g(); }\n"
      "fn g() -> i32 { if s > 0 { return 1; } }",
      "must return a value", "}"}},
    {"ResourcesAfterUniformity",
     {"var<workgroup> w: i32;\n"
      "@group(0) @binding(0) var<storage, read_write> s: i32;\n"
      "@compute @workgroup_size(1) fn cs() { if s > 0 { workgroupBarrier(); } }\n"
      "@fragment fn fs() { w = 1; }",
      "can only be used in the compute stage", "w"}},
    {"SameFamilyFirstDeclaration",
     {"fn f(x: i32) -> i32 { if x > 0 { return 1; } }\nfn g() { break; }", "must return a value", "}"}},
    {"SameFamilyFirstDeclarationReversed",
     {"fn g() { break; }\nfn f(x: i32) -> i32 { if x > 0 { return 1; } }", "outside of a loop or switch", "break;"}},
};

class ValidateErrorOrder : public ::testing::TestWithParam<NamedCase> {};

TEST_P(ValidateErrorOrder, FirstFamilyDecides) { testing::expect_validation(GetParam().c); }

INSTANTIATE_TEST_SUITE_P(Table, ValidateErrorOrder, ::testing::ValuesIn(kCases), testing::case_name);

}  // namespace
}  // namespace trovik::wgsl
