// Uniformity analysis: barriers, derivatives, implicit-derivative sampling
// and subgroup operations in non-uniform control flow, and non-uniform
// arguments where a uniform one is needed, are errors placed at the
// operation (or the argument), also when the non-uniform value is in a
// caller; diagnostic filters turn the filterable rules off. Most cases come
// in pairs: the invalid shader and its valid twin.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::ValidationCase;

// Pairs a name with a case. It is local to this file's anonymous namespace, and the unqualified
// NamedCase below resolves to this type. The PrintTo and case_name defined here are therefore the
// ones gtest uses for these tables.
struct NamedCase {
    std::string_view name;
    ValidationCase c;
};

// Found by argument-dependent lookup when gtest prints a failing parameter. It prints only the
// source, because the row's name already appears in the test name.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.c.source; }

// Binds t at binding 0 and s at binding 1 of group 0. Bodies passed to with_texture must refer to
// these names.
constexpr std::string_view kTexture =
    "@group(0) @binding(0) var t: texture_2d<f32>; @group(0) @binding(1) var s: sampler;\n";

// Prepends the texture and sampler declarations to a body built at run time. DerivativesAndFilters
// uses it because its sources are std::string rather than literals.
std::string with_texture(std::string_view body) { return std::string(kTexture) + std::string(body); }

// The full text serves as the expected substring, so it also pins the quoted function name. In
// VariableFromMutableThenImmutableGlobal, for example, the storageBarrier after x = b must not be
// the one reported.
constexpr std::string_view kBarrierMessage = "'workgroupBarrier' must only be called from uniform control flow";

// The examples the WGSL recommendation works through.
const NamedCase kWorkedExamples[] = {
    {"SampleInBranchOnPosition",
     {"@group(0) @binding(0) var t : texture_2d<f32>;\n@group(0) @binding(1) var s : sampler;\n"
      "@fragment fn main(@builtin(position) pos : vec4<f32>) {\n  if (pos.x < 0.5) {\n"
      "    _ = textureSample(t, s, pos.xy);\n  }\n}",
      "'textureSample' must only be called from uniform control flow", "textureSample"}},
    {"SampleAfterBranchOnPosition",
     {"@group(0) @binding(0) var t : texture_2d<f32>;\n@group(0) @binding(1) var s : sampler;\n"
      "@fragment fn main(@builtin(position) pos : vec4<f32>) {\n  if (pos.x < 0.5) {\n  }\n"
      "  _ = textureSample(t, s, pos.xy);\n}",
      "", ""}},
    {"VariableFromMutableThenImmutableGlobal",
     {"@group(0) @binding(0) var<storage, read_write> a : i32;\n@group(0) @binding(1) var<uniform> b : i32;\n"
      "@compute @workgroup_size(16,1,1) fn main() {\n  var x : i32;\n  x = a;\n"
      "  if x > 0 {\n    workgroupBarrier();\n  }\n  x = b;\n  if x < 0 {\n    storageBarrier();\n  }\n}",
      kBarrierMessage, "workgroupBarrier"}},
    {"VariableFromImmutableGlobalOnly",
     {"@group(0) @binding(0) var<storage, read_write> a : i32;\n@group(0) @binding(1) var<uniform> b : i32;\n"
      "@compute @workgroup_size(16,1,1) fn main() {\n  var x : i32;\n  x = a;\n"
      "  x = b;\n  if x < 0 {\n    storageBarrier();\n  }\n}",
      "", ""}},
    {"StructMixingUniformAndVaryingInputs",
     {"struct Inputs {\n  @builtin(workgroup_id) wgid : vec3<u32>,\n  @builtin(local_invocation_index) lid : u32\n}\n"
      "@compute @workgroup_size(16,1,1) fn main(inputs : Inputs) {\n"
      "  if inputs.wgid.x == 1 {\n    workgroupBarrier();\n  }\n}",
      kBarrierMessage, "workgroupBarrier"}},
    {"InputsSplitIntoParameters",
     {"@compute @workgroup_size(16,1,1) fn main(@builtin(workgroup_id) wgid : vec3<u32>,\n"
      "        @builtin(local_invocation_index) lid : u32) {\n"
      "  if wgid.x == 1 {\n    workgroupBarrier();\n  }\n}",
      "", ""}},
    {"BarrierInLoopLeftByVaryingBreak",
     {"@compute @workgroup_size(16,1,1) fn main(@builtin(local_invocation_index) lid : u32) {\n"
      "  for (var i = 0u; i < 10; i++) {\n    workgroupBarrier();\n    if (lid + i) > 7 {\n      break;\n    }\n"
      "  }\n}",
      kBarrierMessage, "workgroupBarrier"}},
    {"ResultOfUserFunctionOnPosition",
     {"fn scale(in1 : f32, in2 : f32) -> f32 {\n  let v = in1 / in2;\n  return v;\n}\n"
      "@group(0) @binding(0) var t : texture_2d<f32>;\n@group(0) @binding(1) var s : sampler;\n"
      "@fragment fn main(@builtin(position) pos : vec4<f32>) {\n  let tmp = scale(pos.x, 0.5);\n"
      "  if tmp > 1.0 {\n    _ = textureSample(t, s, pos.xy);\n  }\n}",
      "'textureSample' must only be called from uniform control flow", "textureSample"}},
    {"ResultOfUserFunctionOnConstants",
     {"fn scale(in1 : f32, in2 : f32) -> f32 {\n  let v = in1 / in2;\n  return v;\n}\n"
      "@group(0) @binding(0) var t : texture_2d<f32>;\n@group(0) @binding(1) var s : sampler;\n"
      "@fragment fn main(@builtin(position) pos : vec4<f32>) {\n  let tmp = scale(0.25, 0.5);\n"
      "  if tmp > 1.0 {\n    _ = textureSample(t, s, pos.xy);\n  }\n}",
      "", ""}},
};

// Opens an entry point up to its parameter list, and each row appends a braced body by literal
// concatenation. li is local_invocation_index, which the rows treat as varying:
// BarrierInVaryingBranch fails while BarrierInBranchOnWorkgroupId passes.
#define TROVIK_CS "@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) li: u32) "
// scramble stores the private seed through its pointer and returns the constant 0u. Its result is
// therefore uniform but its pointee is not, since BranchOnPrivateVariable shows a private variable
// counts as non-uniform. In data[idx] += scramble(&idx), the index is read while idx is still 0u,
// and the shader validates. In data[scramble(&idx)] += idx, the right side reads idx after
// scramble, so data[0] depends on seed and the barrier is rejected.
#define TROVIK_SCRAMBLE "var<private> seed: u32; fn scramble(p: ptr<function, u32>) -> u32 { *p = seed; return 0u; }\n"

// Most rows come as valid and invalid twins that differ in one detail. A varying return before a
// barrier makes the rest of the function non-uniform, but an if that only falls through does not.
// A while loop with a varying condition leaves the code after it uniform, though its body is not.
// The PointerLetIndex rows show that p = &a[x] keeps the index x held at the let. The PointeeReset
// pair shows settle(&v) as a later argument clears v before sync_on reads *p, while settle after
// the call comes too late.
const NamedCase kCases[] = {
    // Control flow that depends on invocation-dependent values.
    {"BarrierAtTopLevel", {TROVIK_CS "{ workgroupBarrier(); }", "", ""}},
    {"BarrierInVaryingBranch", {TROVIK_CS "{ if li == 0u { workgroupBarrier(); } }", kBarrierMessage, "workgroupBarrier"}},
    {"BarrierInBranchOnWorkgroupId",
     {"@compute @workgroup_size(64) fn cs(@builtin(workgroup_id) w: vec3u) { if w.x == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"StructOfUniformBuiltins",
     {"struct In { @builtin(workgroup_id) w: vec3u, @builtin(num_workgroups) n: vec3u }\n"
      "@compute @workgroup_size(64) fn cs(i: In) { if i.w.x == i.n.x { workgroupBarrier(); } }",
      "", ""}},
    {"BarrierAfterVaryingReturn",
     {TROVIK_CS "{ if li == 0u { return; } workgroupBarrier(); }", kBarrierMessage, "workgroupBarrier"}},
    {"BarrierAfterIfThatOnlyFallsThrough", {TROVIK_CS "{ if li == 0u { } workgroupBarrier(); }", "", ""}},
    {"BarrierInLoopWithVaryingBreak",
     {TROVIK_CS "{ loop { if li > 2u { break; } workgroupBarrier(); } }", kBarrierMessage, "workgroupBarrier"}},
    {"BarrierInUniformForLoop",
     {"@compute @workgroup_size(64) fn cs() { for (var k = 0u; k < 4u; k++) { workgroupBarrier(); } }", "", ""}},
    {"BarrierAfterLoopWithVaryingCondition",
     {TROVIK_CS "{ var i = 0u; while i < li { i++; } workgroupBarrier(); }", "", ""}},
    {"BarrierInLoopWithVaryingCondition",
     {TROVIK_CS "{ var i = 0u; while i < li { i++; workgroupBarrier(); } }", kBarrierMessage, "workgroupBarrier"}},
    {"BarrierAfterLoopThatMayReturn",
     {TROVIK_CS "{ loop { if li > 2u { return; } break; } workgroupBarrier(); }", kBarrierMessage, "workgroupBarrier"}},
    {"BarrierAfterLoopThatOnlyBreaks", {TROVIK_CS "{ loop { if li > 2u { break; } break; } workgroupBarrier(); }", "", ""}},
    {"BarrierAfterSwitchOnVaryingSelector",
     {TROVIK_CS "{ switch li { case 0u: { break; } default: { } } workgroupBarrier(); }", "", ""}},

    // Values through function-scope variables.
    {"VariableOverwrittenWithConstant",
     {TROVIK_CS "{ var v = li; v = 0u; if v == 0u { workgroupBarrier(); } }", "", ""}},
    {"VariableWrittenInVaryingBranch",
     {TROVIK_CS "{ var v = 0u; if li > 1u { v = 1u; } if v == 0u { workgroupBarrier(); } }", kBarrierMessage,
      "workgroupBarrier"}},
    {"ElementWrittenAtVaryingIndex",
     {TROVIK_CS "{ var a: array<u32, 4>; a[li % 4u] = 1u; if a[0] == 0u { workgroupBarrier(); } }", kBarrierMessage,
      "workgroupBarrier"}},
    {"ElementWrittenAtUniformIndex",
     {TROVIK_CS "{ var a: array<u32, 4>; a[2] = 1u; if a[0] == 0u { workgroupBarrier(); } }", "", ""}},
    // A pointer `let` keeps the index it was declared with.
    {"PointerLetIndexCapturedWhileVarying",
     {TROVIK_CS "{ var a: array<u32, 4>; var x = li % 4u; let p = &a[x]; x = 0u; *p = 5u;\n"
                "if a[0] == 5u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"PointerLetIndexCapturedWhileUniform",
     {TROVIK_CS "{ var a: array<u32, 4>; var x = 0u; let p = &a[x]; x = li % 4u; *p = 5u;\n"
                "if a[0] == 5u { workgroupBarrier(); } }",
      "", ""}},

    // Evaluation order: the left side's indices, then the right side.
    {"CompoundIndexReadBeforeRhsCall",
     {TROVIK_SCRAMBLE TROVIK_CS
      "{ var idx = 0u; var data: array<u32, 4>; data[idx] += scramble(&idx); if data[0] == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"CompoundIndexCallBeforeRhsRead",
     {TROVIK_SCRAMBLE TROVIK_CS
      "{ var idx = 0u; var data: array<u32, 4>; data[scramble(&idx)] += idx; if data[0] == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"IncrementThroughIndexFromCall",
     {TROVIK_SCRAMBLE TROVIK_CS
      "{ var idx = 0u; var data: array<u32, 4>; data[scramble(&idx)]++; if idx == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    // A callee reads its pointer arguments after all arguments are evaluated.
    {"PointeeResetByLaterArgument",
     {"fn settle(p: ptr<function, u32>) -> u32 { *p = 0u; return 0u; }\n"
      "fn sync_on(p: ptr<function, u32>, x: u32) -> u32 { if *p == 0u {\n workgroupBarrier(); } return x; }\n" TROVIK_CS
      "{ var v = li; _ = sync_on(&v, settle(&v)); }",
      "", ""}},
    {"PointeeResetAfterTheCall",
     {"fn settle(p: ptr<function, u32>) -> u32 { *p = 0u; return 0u; }\n"
      "fn sync_on(p: ptr<function, u32>, x: u32) -> u32 { if *p == 0u {\n workgroupBarrier(); } return x; }\n" TROVIK_CS
      "{ var v = li; _ = sync_on(&v, 0u) + settle(&v); }",
      kBarrierMessage, "workgroupBarrier"}},

    // What a callee leaves behind a pointer argument.
    {"PointeeStoredFromVaryingArgument",
     {"fn store_to(o: ptr<function, u32>, v: u32) { *o = v; } " TROVIK_CS
      "{ var v = 0u; store_to(&v, li); if v == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"PointeeStoredFromConstantArgument",
     {"fn store_to(o: ptr<function, u32>, v: u32) { *o = v; } " TROVIK_CS
      "{ var v = 0u; store_to(&v, 3u); if v == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"PointeeCopiedFromVaryingPointee",
     {"fn copy(dst: ptr<function, u32>, src: ptr<function, u32>) { *dst = *src; } " TROVIK_CS
      "{ var a = 0u; var b = li; copy(&a, &b); if a == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"PointeeCopiedFromUniformPointee",
     {"fn copy(dst: ptr<function, u32>, src: ptr<function, u32>) { *dst = *src; } " TROVIK_CS
      "{ var a = li; var b = 5u; copy(&a, &b); if a == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"PointeeOverwrittenOnlyInPart",
     {"fn clear(p: ptr<function, u32>) { *p = 0u; } " TROVIK_CS
      "{ var a = array<u32, 2>(li, li); clear(&a[0]); if a[1] == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"PointeeOverwrittenWhole",
     {"fn clear(p: ptr<function, array<u32, 2>>) { *p = array<u32, 2>(); } " TROVIK_CS
      "{ var a = array<u32, 2>(li, li); clear(&a); if a[1] == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"PointeeWrittenUnderVaryingControlFlow",
     {"fn set_one(p: ptr<function, u32>) { *p = 1u; } " TROVIK_CS
      "{ var v = 0u; if li > 3u { set_one(&v); } if v == 1u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"PointeeOnlyReadUnderVaryingControlFlow",
     {"fn peek(p: ptr<function, u32>) -> u32 { return *p; } " TROVIK_CS
      "{ var v = 0u; if li > 3u { _ = peek(&v); } if v == 0u { workgroupBarrier(); } }",
      "", ""}},
    {"PointeeSetInContinuing",
     {"fn store_to(o: ptr<function, u32>) { *o = 1u; } @compute @workgroup_size(64) fn cs() { var k = 0u; "
      "loop { var v = 0u; continuing { store_to(&v); k += v; break if k > 3u; } } if k == 4u { workgroupBarrier(); } }",
      "", ""}},

    // Loops: a for loop's update runs only when its body can reach it.
    {"ForUpdateReachedUnderVaryingControlFlow",
     {"fn next(i: u32) -> u32 {\n workgroupBarrier(); return i + 1u; }\n" TROVIK_CS
      "{ for (var i = 0u; i < 4u; i = next(i)) { if li > 2u { break; } } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"ForUpdateNeverReached",
     {"fn next(i: u32) -> u32 {\n workgroupBarrier(); return i + 1u; }\n" TROVIK_CS
      "{ for (var i = 0u; i < 4u; i = next(i)) { if li > 2u { break; } break; } }",
      "", ""}},

    // Module-scope memory and pointers into it.
    {"BranchOnPrivateVariable",
     {"var<private> p: u32; @compute @workgroup_size(64) fn cs() { if p == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"BranchOnWorkgroupVariable",
     {"var<workgroup> w: u32; @compute @workgroup_size(64) fn cs() { if w == 0u { workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},
    {"BranchThroughPrivatePointer",
     {"var<private> g: u32; fn f(p: ptr<private, u32>) { if *p == 0u { workgroupBarrier(); } }\n"
      "@compute @workgroup_size(64) fn cs() { f(&g); }",
      kBarrierMessage, "workgroupBarrier"}},
    {"SwizzleThroughWorkgroupPointer",
     {"var<workgroup> g: vec4u; fn f(p: ptr<workgroup, vec4u>) { if all(p.xy == vec2u()) { workgroupBarrier(); } }\n"
      "@compute @workgroup_size(64) fn cs() { f(&g); }",
      kBarrierMessage, "workgroupBarrier"}},
    {"SwizzleThroughReadOnlyStoragePointer",
     {"@group(0) @binding(0) var<storage> g: vec4u;\n"
      "fn f(p: ptr<storage, vec4u, read>) { if all(p.xy == vec2u()) { workgroupBarrier(); } }\n"
      "@compute @workgroup_size(64) fn cs() { f(&g); }",
      "", ""}},
    {"WorkgroupUniformLoadResult",
     {"var<workgroup> w: u32; @compute @workgroup_size(64) fn cs() { if workgroupUniformLoad(&w) == 0u { "
      "workgroupBarrier(); } }",
      "", ""}},
    {"WorkgroupUniformLoadAtVaryingIndex",
     {"var<workgroup> w: array<u32, 64>; " TROVIK_CS "{ _ = workgroupUniformLoad(&w[li]); }",
      "the 'p' argument of 'workgroupUniformLoad' must be a uniform value", "&w[li]"}},
    {"BranchOnAtomicLoad",
     {"var<workgroup> a: atomic<u32>; @compute @workgroup_size(64) fn cs() { if atomicLoad(&a) == 0u { "
      "workgroupBarrier(); } }",
      kBarrierMessage, "workgroupBarrier"}},

    // The error stays at the operation when the branch is in the caller.
    {"BarrierInCalleeOfVaryingBranch",
     {"fn sync() {\n workgroupBarrier(); }\n" TROVIK_CS "{ if li == 0u { sync(); } }", kBarrierMessage,
      "workgroupBarrier"}},
    {"BarrierInCalleeOfUniformCall",
     {"fn sync() { workgroupBarrier(); } @compute @workgroup_size(64) fn cs() { sync(); }", "", ""}},
    {"BranchOnResultOfIdentity",
     {"fn id(x: u32) -> u32 { return x; } " TROVIK_CS "{ if id(li) == 0u { workgroupBarrier(); } }", kBarrierMessage,
      "workgroupBarrier"}},
};

// Adds enable subgroups and a subgroup_id input sg. The rows separate two scopes: under if sg ==
// 0u, subgroupAdd is accepted but workgroupBarrier is not. A subgroupAdd reduction likewise gates
// subgroupMax but not a barrier, while subgroupExclusiveAdd and subgroupElect results vary within
// the subgroup. subgroupShuffle with a varying lane is accepted. subgroupShuffleDown with a
// varying delta is accepted under diagnostic(off, subgroup_uniformity).
#define TROVIK_SUBGROUP_CS                                                                                 \
    "enable subgroups;\n@compute @workgroup_size(64) fn cs(@builtin(local_invocation_index) li: u32, " \
    "@builtin(subgroup_id) sg: u32) "

// Subgroup operations need the subgroup in step; barriers the workgroup.
const NamedCase kSubgroupCases[] = {
    {"SubgroupOperationInVaryingBranch",
     {TROVIK_SUBGROUP_CS "{ if li == 0u { _ = subgroupAdd(1u); } }",
      "'subgroupAdd' must only be called from uniform control flow", "subgroupAdd"}},
    {"SubgroupOperationInBranchOnSubgroupId", {TROVIK_SUBGROUP_CS "{ if sg == 0u { _ = subgroupAdd(1u); } }", "", ""}},
    {"BarrierInBranchOnSubgroupId",
     {TROVIK_SUBGROUP_CS "{ if sg == 0u { workgroupBarrier(); } }", kBarrierMessage, "workgroupBarrier"}},
    {"SubgroupOperationInBranchOnReduction",
     {TROVIK_SUBGROUP_CS "{ if subgroupAdd(1u) > 1u { _ = subgroupMax(2u); } }", "", ""}},
    {"BarrierInBranchOnReduction",
     {TROVIK_SUBGROUP_CS "{ if subgroupAdd(1u) > 1u { workgroupBarrier(); } }", kBarrierMessage, "workgroupBarrier"}},
    {"SubgroupOperationInBranchOnScan",
     {TROVIK_SUBGROUP_CS "{ if subgroupExclusiveAdd(1u) > 1u { _ = subgroupMax(2u); } }",
      "'subgroupMax' must only be called from uniform control flow", "subgroupMax"}},
    {"SubgroupOperationInBranchOnElect",
     {TROVIK_SUBGROUP_CS "{ if subgroupElect() { _ = subgroupMax(2u); } }",
      "'subgroupMax' must only be called from uniform control flow", "subgroupMax"}},
    {"ShuffleXorWithVaryingMask",
     {TROVIK_SUBGROUP_CS "{ _ = subgroupShuffleXor(1u, li & 1u); }",
      "the 'mask' argument of 'subgroupShuffleXor' must be a uniform value", "li & 1u"}},
    {"ShuffleXorWithSubgroupUniformMask", {TROVIK_SUBGROUP_CS "{ _ = subgroupShuffleXor(1u, sg & 1u); }", "", ""}},
    {"ShuffleDownWithVaryingDeltaFilteredOff",
     {"diagnostic(off, subgroup_uniformity);\n" TROVIK_SUBGROUP_CS "{ _ = subgroupShuffleDown(1u, li & 1u); }", "", ""}},
    {"ShuffleWithVaryingLane", {TROVIK_SUBGROUP_CS "{ _ = subgroupShuffle(1u, li & 1u); }", "", ""}},
};

// Uses each row's name as the parameter name. gtest requires these names to be unique within one
// instantiation and made of letters, digits and underscores, so a new row needs a distinct,
// identifier-like name.
std::string case_name(const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); }

// One fixture serves three instantiations. Their WorkedExamples, Rules and Subgroup prefixes keep
// equal row names in different tables from clashing.
class ValidateUniformity : public ::testing::TestWithParam<NamedCase> {};
// Passes only the ValidationCase; the name is used solely for the test name.
TEST_P(ValidateUniformity, Case) { testing::expect_validation(GetParam().c); }
INSTANTIATE_TEST_SUITE_P(WorkedExamples, ValidateUniformity, ::testing::ValuesIn(kWorkedExamples), case_name);
INSTANTIATE_TEST_SUITE_P(Rules, ValidateUniformity, ::testing::ValuesIn(kCases), case_name);
INSTANTIATE_TEST_SUITE_P(Subgroup, ValidateUniformity, ::testing::ValuesIn(kSubgroupCases), case_name);

// Derivatives and sampling, with the diagnostic filters that govern them.
TEST(ValidateUniformity, DerivativesAndFilters) {
    // Opens a fragment entry point up to its body brace, so each case must close it with }. uv
    // comes from a @location input and is treated as varying, which is why branching on it makes
    // textureSample and dpdx non-uniform.
    const std::string fs = "@fragment fn fs(@location(0) uv: vec2f) -> @location(0) vec4f {";
    // Owns its source as a std::string because the sources are concatenated at run time.
    // ValidationCase holds only string_views, which the loop makes from these strings. They stay
    // valid because the array outlives each call.
    struct Case {
        std::string source;
        std::string_view message;
        std::string_view span;
    };
    // The && rows show that short-circuiting matters. In uv.x > 0.5 && dpdx(uv.x), the derivative
    // runs only when the varying test holds, so it is rejected. With dpdx first, it always runs
    // and passes. textureSampleLevel under the same branch passes, as does textureSample after a
    // varying discard. The last three rows accept the invalid shader once derivative_uniformity is
    // turned off for the module, downgraded to a warning on the function, or turned off on the
    // block.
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
    // Each case builds a ValidationCase of views into c.source. expect_validation's ASSERTs return
    // only from that helper, so one failing case does not stop the loop. The source printed in the
    // failure message identifies which case failed.
    for (const Case& c : cases) testing::expect_validation({c.source, c.message, c.span});
}

}  // namespace
}  // namespace trovik::wgsl
