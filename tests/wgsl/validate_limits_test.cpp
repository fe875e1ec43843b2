// Limits of validation: deeply nested input stays within the stack
// (statements and expressions nested as deep as the parser allows), and the
// private and workgroup variables one entry point uses fit their address
// space's size limit.

#include <string>

#include <gtest/gtest.h>

#include "validate_test_support.h"
#include "wgsl/front_end.h"

namespace trovik::wgsl {
namespace {

TEST(ValidateLimits, DeepNestingValidates) {
    std::string body;
    constexpr int kBlocks = 50;        // an `if` and a `loop` each
    constexpr int kParentheses = 120;  // inside the innermost block
    for (int i = 0; i < kBlocks; ++i) body += "if x > " + std::to_string(i) + " { loop { ";
    body += "x = ";
    for (int i = 0; i < kParentheses; ++i) body += "(x + ";
    body += "1";
    for (int i = 0; i < kParentheses; ++i) body += ")";
    body += "; workgroupBarrier();";
    for (int i = 0; i < kBlocks; ++i) body += " break; } }";
    std::string source = "@compute @workgroup_size(1) fn cs() { var x = 0; " + body + " }";
    auto module = parse(source);
    ASSERT_TRUE(module.has_value()) << module.error().message;
    auto info = validate(*module);
    EXPECT_TRUE(info.has_value()) << info.error().message;
}

#define CS(body) "@compute @workgroup_size(1) fn cs() { " body " }"

const testing::NamedCase kMemoryCases[] = {
    {"PrivateAtLimit", {"var<private> a: array<f32, 2048>; " CS("a[0] = 1.0;"), "", ""}},
    {"PrivateOverLimitThroughCallee",
     {"var<private> a: array<f32, 2048>; var<private> b: f32; fn g() { b = 1.0; } " CS("a[0] = 1.0; g();"),
      "take 8196 bytes, more than the 8192", "b"}},
    {"PrivateSplitBetweenEntryPoints",
     {"var<private> a: array<f32, 2048>; var<private> b: f32; " CS("a[0] = 1.0;")
      " @fragment fn fs() -> @location(0) f32 { return b; }",
      "", ""}},
    {"PrivateUnused", {"var<private> a: array<f32, 4096>; " CS(""), "", ""}},
    {"WorkgroupOverLimit",
     {"var<workgroup> w: array<vec4f, 1024>; var<workgroup> x: u32; " CS("w[0] = vec4f(); x = 1u;"),
      "'workgroup' variables that entry point 'cs' uses take 16388 bytes", "x"}},
    {"WorkgroupBufferOverLimit",
     {"var<workgroup> w: buffer<16388>; " CS("_ = bufferLength(&w);"), "16388 bytes", "w"}},
    {"WorkgroupOverrideSizeLeftToPipeline",
     {"override n = 8192; var<workgroup> w: array<vec4f, n>; " CS("w[0] = vec4f();"), "", ""}},
};

class ValidateMemoryLimits : public ::testing::TestWithParam<testing::NamedCase> {};

TEST_P(ValidateMemoryLimits, Case) { testing::expect_validation(GetParam().c); }

INSTANTIATE_TEST_SUITE_P(Table, ValidateMemoryLimits, ::testing::ValuesIn(kMemoryCases), testing::case_name);

}  // namespace
}  // namespace trovik::wgsl
