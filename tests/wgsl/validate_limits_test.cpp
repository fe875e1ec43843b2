// Validation of deeply nested input stays within the stack: statements and
// expressions nested as deep as the parser allows.

#include <string>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace trovik::wgsl
