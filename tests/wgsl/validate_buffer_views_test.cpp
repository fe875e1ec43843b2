// Buffer types and the buffer view built-ins: where `buffer<N>` and `buffer`
// may live, how their pointers pass to functions, and the offset, size and
// type rules of bufferView, bufferArrayView and bufferLength. Rejected cases
// sit next to an accepted twin.

#include "validate_test_support.h"

namespace trovik::wgsl {
namespace {

using testing::NamedCase;

// A 64-byte read_write storage buffer named raw, shared by most cases; the macros expand to string
// literals, so a source is built by writing them next to other literals.
#define STORAGE64 "@group(0) @binding(0) var<storage, read_write> raw: buffer<64>; "
// The same binding with a runtime-sized buffer; the cases below check offsets into it only for
// alignment, not against an end.
#define RUNTIME "@group(0) @binding(0) var<storage, read_write> raw: buffer; "
// Wraps a statement list in a compute entry point; body must itself be a string literal, since it
// is pasted between two literals.
#define CS(body) "@compute @workgroup_size(1) fn cs() { " body " }"

// Each row pairs a name with a source, a fragment of the expected error and the source text the
// error points at, both empty when the source must pass. vec4u is 16 bytes, so offset 48 ends at
// 64 and fits while 64 starts past the end; 4096 is a multiple of 16 and 4104 is not. In S, items
// starts at 8 with 8-byte elements, so size 24 holds two elements and 28 leaves 4 bytes over.
// Offset 32 plus size 48 reaches 80, beyond 64.
const NamedCase kCases[] = {
    // The type and its size.
    {"SizeMultipleOfFour", {STORAGE64, "", ""}},
    {"SizeNotMultipleOfFour", {"@group(0) @binding(0) var<storage> b: buffer<6>;", "multiple of 4", "6"}},
    {"SizeMultipleOfTwoWithF16", {"enable f16; @group(0) @binding(0) var<storage> b: buffer<6>;", "", ""}},
    {"SizeZero", {"@group(0) @binding(0) var<storage> b: buffer<0>;", "greater than zero", "0"}},
    {"ArrayOfBuffers", {"@group(0) @binding(0) var<storage> b: array<buffer<16>, 2>;", "array element", "buffer<16>"}},
    {"StructMember", {"struct S { b: buffer<16> }", "cannot be a struct member", "buffer<16>"}},
    // Address spaces.
    {"PrivateBuffer", {"var<private> b: buffer<16>;", "cannot be stored", "buffer<16>"}},
    {"FunctionBuffer", {"fn f() { var b: buffer<16>; }", "cannot be stored", "buffer<16>"}},
    {"UniformFixed", {"@group(0) @binding(0) var<uniform> b: buffer<16>;", "", ""}},
    {"UniformRuntime", {"@group(0) @binding(0) var<uniform> b: buffer;", "cannot be stored", "buffer"}},
    {"UniformOverrideSize",
     {"override n = 16; @group(0) @binding(0) var<uniform> b: buffer<n>;", "const-expression", "buffer<n>"}},
    {"WorkgroupRuntime", {"var<workgroup> b: buffer;", "cannot be stored", "buffer"}},
    {"StorageRuntime", {RUNTIME, "", ""}},
    // A buffer is only reached through its address.
    {"LoadedAsValue", {STORAGE64 CS("let b = raw;"), "cannot be loaded", "raw"}},
    {"ValueParameter", {"fn f(b: buffer<16>) {}", "parameter type", "buffer<16>"}},
    {"PointerInLet", {STORAGE64 CS("let p = &raw; _ = bufferLength(p);"), "", ""}},
    // Pointers to buffers as arguments: to a smaller or runtime-sized buffer only.
    {"ArgumentSameSize",
     {STORAGE64 "fn f(p: ptr<storage, buffer<64>, read_write>) {} " CS("f(&raw);"), "", ""}},
    {"ArgumentOtherAccessMode",
     {STORAGE64 "fn f(p: ptr<storage, buffer, read>) {} " CS("f(&raw);"), "cannot convert", "&raw"}},
    {"RuntimeArgumentToFixedParameter",
     {RUNTIME "fn f(p: ptr<storage, buffer<16>, read_write>) {} " CS("f(&raw);"), "cannot convert", "&raw"}},
    // bufferLength.
    {"LengthOfArrayPointer",
     {"@group(0) @binding(0) var<storage> a: array<u32>; " CS("_ = bufferLength(&a);"), "pointer to a buffer",
      "&a"}},
    {"LengthResultMustBeUsed", {STORAGE64 CS("bufferLength(&raw);"), "must be used", "bufferLength"}},
    // bufferView: the type, then offsets against the size and alignment.
    {"ViewAtomic", {STORAGE64 CS("_ = bufferView<atomic<u32>>(&raw, 0);"), "host-shareable", "bufferView<atomic<u32>>(&raw, 0)"}},
    {"ViewLargerThanBuffer",
     {"@group(0) @binding(0) var<storage> b: buffer<8>; " CS("_ = bufferView<vec4u>(&b, 0);"), "at least 16 bytes",
      "bufferView<vec4u>(&b, 0)"}},
    {"ViewEndsAtBufferEnd", {STORAGE64 CS("_ = bufferView<vec4u>(&raw, 48);"), "", ""}},
    {"ViewPastBufferEnd", {STORAGE64 CS("_ = bufferView<vec4u>(&raw, 64);"), "past the end", "64"}},
    {"ViewNegativeOffset", {STORAGE64 CS("_ = bufferView<u32>(&raw, -4);"), "less than 0", "-4"}},
    {"ViewFloatOffset", {STORAGE64 CS("_ = bufferView<u32>(&raw, 4.0);"), "i32 or u32", "4.0"}},
    {"ViewRuntimeBufferAnyOffset", {RUNTIME CS("_ = bufferView<vec4u>(&raw, 4096u);"), "", ""}},
    {"ViewRuntimeBufferMisaligned", {RUNTIME CS("_ = bufferView<vec4u>(&raw, 4104u);"), "alignment", "4104u"}},
    {"ViewRuntimeArray", {STORAGE64 CS("let p = bufferView<array<u32>>(&raw, 4); _ = arrayLength(p);"), "", ""}},
    {"ViewMustBeUsed", {STORAGE64 CS("bufferView<u32>(&raw, 0);"), "must be used", "bufferView"}},
    {"ViewWithoutType", {STORAGE64 CS("_ = bufferView(&raw, 0);"), "template argument", "bufferView(&raw, 0)"}},
    // bufferArrayView: a type without a fixed footprint, a whole number of elements.
    {"ArrayViewFixedType",
     {STORAGE64 CS("_ = bufferArrayView<vec4u>(&raw, 0, 16);"), "runtime-sized array", "bufferArrayView<vec4u>(&raw, 0, 16)"}},
    {"ArrayViewStructTail",
     {"struct S { n: u32, items: array<vec2u> } " STORAGE64 CS("_ = bufferArrayView<S>(&raw, 0, 24);"), "", ""}},
    {"ArrayViewStructTailPartialElement",
     {"struct S { n: u32, items: array<vec2u> } " STORAGE64 CS("_ = bufferArrayView<S>(&raw, 0, 28);"),
      "after the first 8 bytes", "28"}},
    {"ArrayViewSizeBelowOneElement",
     {STORAGE64 CS("_ = bufferArrayView<array<vec4u>>(&raw, 0, 8);"), "less than the 16 bytes", "8"}},
    {"ArrayViewSizeLargerThanBuffer",
     {STORAGE64 CS("_ = bufferArrayView<array<vec4u>>(&raw, 0, 80);"), "larger than", "80"}},
    {"ArrayViewPastBufferEnd",
     {STORAGE64 CS("_ = bufferArrayView<array<vec4u>>(&raw, 32, 48);"), "past the end", "32"}},
    {"ArrayViewRuntimeSizes",
     {STORAGE64 "@group(0) @binding(1) var<storage> n: u32; " CS("_ = bufferArrayView<array<vec4u>>(&raw, 32, n);"),
      "", ""}},
    // Views in the uniform and workgroup address spaces.
    {"UniformArrayView",
     {"@group(0) @binding(0) var<uniform> u: buffer<64>; "
      CS("let p = bufferArrayView<array<vec4f>>(&u, 0, 64); _ = arrayLength(p) + u32((*p)[1].x);"),
      "", ""}},
    {"WorkgroupOverrideSize",
     {"override n = 64; var<workgroup> w: buffer<n>; " CS("(*bufferView<u32>(&w, 60)) = 1u;"), "", ""}},
    {"ReadOnlyView", {"@group(0) @binding(0) var<storage> b: buffer<16>; " CS("(*bufferView<u32>(&b, 0)) = 1u;"),
                      "read-only", "(*bufferView<u32>(&b, 0))"}},
    // Aliasing: two views of one buffer are the same memory.
    {"TwoViewsOfOneBufferWritten",
     {STORAGE64 "fn g(a: ptr<storage, u32, read_write>, b: ptr<storage, u32, read_write>) { *a = *b; } "
      CS("g(bufferView<u32>(&raw, 0), bufferView<u32>(&raw, 4));"),
      "same memory", "bufferView<u32>(&raw, 4)"}},
    {"ViewOfBufferPassedWithBufferReadByCallee",
     {STORAGE64 "fn g(a: ptr<storage, u32, read_write>) { *a = *bufferView<u32>(&raw, 8); } "
      CS("g(bufferView<u32>(&raw, 0));"),
      "aliases module-scope variable 'raw'", "bufferView<u32>(&raw, 0)"}},
};

// Fixture with no state of its own; each instance receives one NamedCase.
class ValidateBufferViews : public ::testing::TestWithParam<NamedCase> {};

// Only the inner case c reaches the shared front-end check; the name serves only to name the
// instance.
TEST_P(ValidateBufferViews, Case) { testing::expect_front_end(GetParam().c); }

// case_name builds each instance name from the row, so a failure reads like
// Table/ValidateBufferViews.Case/ViewPastBufferEnd; names must stay unique and use only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Table, ValidateBufferViews, ::testing::ValuesIn(kCases), testing::case_name);

}  // namespace
}  // namespace trovik::wgsl
