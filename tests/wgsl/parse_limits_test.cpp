// Deeply nested and huge inputs end in a parse error, never a crash.

#include <gtest/gtest.h>

#include <string>

#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

// Each deep input is about ten megabytes of nesting tokens; the cases divide the count by the
// bytes in one repeated piece to keep that size.
constexpr std::size_t kTenMegabytes = 10u * 1024u * 1024u;
constexpr std::size_t kOneMegabyte = 1024u * 1024u;

std::string repeat(std::string_view piece, std::size_t count) {
    // Reserving the full size up front avoids regrowing the string while building inputs of
    // millions of bytes; a count of zero gives an empty string.
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

struct DeepCase {
    const char* name;
    // A plain function pointer, so captureless lambdas convert to it and each input is built only
    // when its own test runs.
    std::string (*make)();
};

// One test per input, so the large inputs run in parallel.
class DeepNesting : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepNesting, IsAnErrorNamingTheLimit) {
    const std::string source = GetParam().make();
    auto tree = parse_syntax(source);
    ASSERT_FALSE(tree.has_value());
    // The message must contain "255", the number this test expects the reported limit to show.
    EXPECT_NE(tree.error().message.find("255"), std::string::npos) << tree.error().message;
}

// Most inputs are never closed, so the depth limit has to fire before the end of input is reached;
// "array<" plus its ">" is seven bytes per level, and " else if a {}" is thirteen bytes. The '+1'
// and '.b' chains are flat text, yet each step holds the whole earlier chain as its left operand,
// and these cases expect them to hit the limit as well.
const DeepCase kDeepCases[] = {
    {"parentheses", [] { return "const x = " + repeat("(", kTenMegabytes); }},
    {"blocks", [] { return "fn f() " + repeat("{", kTenMegabytes); }},
    {"unary_operators", [] { return "const x = " + repeat("-", kTenMegabytes) + "1;"; }},
    {"brackets", [] { return "const x = " + repeat("a[", kTenMegabytes / 2); }},
    {"templates",
     [] { return "alias T = " + repeat("array<", kTenMegabytes / 12) + "f32" + repeat(">", kTenMegabytes / 12) + ";"; }},
    {"negation_pairs", [] { return "const x = " + repeat("--", kOneMegabyte / 2) + "1;"; }},
    {"calls", [] { return "const x = " + repeat("f(", kOneMegabyte / 2); }},
    {"lhs_parentheses", [] { return "fn f() { " + repeat("(", kOneMegabyte) + "a) = 1; }"; }},
    {"else_if_chain", [] { return "fn f() { if a {}" + repeat(" else if a {}", kOneMegabyte / 13) + " }"; }},
    {"operator_chain", [] { return "const x = 1" + repeat("+1", kOneMegabyte / 2) + ";"; }},
    {"member_chain", [] { return "const x = a" + repeat(".b", kOneMegabyte / 2) + ";"; }},
};

INSTANTIATE_TEST_SUITE_P(ParseLimits, DeepNesting, ::testing::ValuesIn(kDeepCases),
                         [](const ::testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

TEST(ParseLimits, NestingBelowTheLimitParses) {
    // 200 levels of parentheses, blocks and calls, and 100 levels of templates, must all parse
    // below the limit.
    const std::string parens = "const x = " + repeat("(", 200) + "1" + repeat(")", 200) + ";";
    EXPECT_TRUE(parse_syntax(parens).has_value());
    const std::string blocks = "fn f() " + repeat("{", 200) + repeat("}", 200);
    EXPECT_TRUE(parse_syntax(blocks).has_value());
    const std::string types = "alias T = " + repeat("array<", 100) + "f32" + repeat(">", 100) + ";";
    EXPECT_TRUE(parse_syntax(types).has_value());
    const std::string calls = "const x = " + repeat("f(", 200) + repeat(")", 200) + ";";
    EXPECT_TRUE(parse_syntax(calls).has_value());
    // Blocks and the expressions inside them are bounded separately.
    const std::string both = "fn f() " + repeat("{", 200) + "x = " + repeat("(", 200) + "1" + repeat(")", 200) + ";" +
                             repeat("}", 200);
    // 200 blocks with 200 parentheses inside them parse, so block depth and expression depth are
    // not added together.
    EXPECT_TRUE(parse_syntax(both).has_value());
    const std::string sum = "const x = 1" + repeat(" + 1", 200) + ";";
    EXPECT_TRUE(parse_syntax(sum).has_value());
}

TEST(ParseLimits, HugeFlatInputParses) {
    // Many declarations, none nested: no limit applies.
    const std::string source = repeat("const a = 1 + 2 * 3;\n", 50000);
    auto tree = parse_syntax(source);
    ASSERT_TRUE(tree.has_value());
    // Every copy becomes its own module-scope declaration, with none lost or merged.
    EXPECT_EQ(tree->decls.size(), 50000u);
}

}  // namespace
}  // namespace trovik::wgsl
