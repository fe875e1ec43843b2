// The writer's layout for each construct and each place a comment can
// stand: every case's input gives exactly the expected text, and the
// expected text, already in the layout, is written back unchanged.

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace trovik::wgsl {
namespace {

// One row of the layout table: a short name for the case, some WGSL source in any layout, and the
// exact text the writer must produce for it.
struct LayoutCase {
    // gtest makes the test name from this through case_name, so it must hold only letters, digits
    // and underscores and must differ from every other name in the same instantiation.
    const char* name;
    // Source to format. It may be empty, as in EmptyModule, and may use any spacing, blank lines,
    // CRLF endings or stray semicolons.
    std::string input;
    // Exact bytes of the written text, including the final newline that every non-empty output
    // ends with. An empty module gives an empty string with no newline.
    std::string expected;
};

// Value-parameterised fixture with no state of its own. The Constructs and Comments instantiations
// below both run its one TEST_P over their own lists of cases.
class WriterLayout : public ::testing::TestWithParam<LayoutCase> {};

// Uses the case's own name as the parameter suffix, so a failure reads as
// Constructs/WriterLayout.WritesExpectedTextAndKeepsIt/SwitchAndLoop instead of a numeric index.
std::string case_name(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; }

TEST_P(WriterLayout, WritesExpectedTextAndKeepsIt) {
    const LayoutCase& c = GetParam();
    // A source that fails to parse, validate or write gives a string starting with "error: ". The
    // mismatch then shows that message instead of stopping the run.
    EXPECT_EQ(testing::format_source(c.input), c.expected);
    // Writing the expected text again must give it back unchanged. So every expected string must
    // already be in the writer's layout, or this check fails even when the first one passes.
    EXPECT_EQ(testing::format_source(c.expected), c.expected);
}

// Layout rules these cases fix: directives take one line each and one blank line comes before the
// first declaration. Top-level declarations are split by one blank line and keep their order, even
// where b uses a declared after it. Literals and redundant parentheses stay as written. Struct
// members gain a trailing comma, while a trailing comma in a constructor's arguments is dropped. A
// case without a colon gets one. Blank lines in a body shrink to at most one, and an empty body is
// written as "{\n}".
INSTANTIATE_TEST_SUITE_P(
    Constructs, WriterLayout,
    ::testing::Values(
        LayoutCase{"EmptyModule", "", ""},
        LayoutCase{"DirectivesThenDeclarations",
                   "enable f16;requires readonly_and_readwrite_storage_textures;diagnostic(off,derivative_uniformity);"
                   "const a=1.0h;",
                   "enable f16;\nrequires readonly_and_readwrite_storage_textures;\n"
                   "diagnostic(off, derivative_uniformity);\n\nconst a = 1.0h;\n"},
        LayoutCase{"GlobalsKeepSpellingAndOrder",
                   "const  b : i32=a+1;const a=2;alias  V=vec3<f32>;override o:f32;@id(3) override p=1.5;"
                   "var<private>q:V;@group(0)@binding(1)var<storage,read_write>r:array<u32>;const_assert a>1;",
                   "const b: i32 = a + 1;\n\nconst a = 2;\n\nalias V = vec3<f32>;\n\noverride o: f32;\n\n"
                   "@id(3) override p = 1.5;\n\nvar<private> q: V;\n\n"
                   "@group(0) @binding(1) var<storage, read_write> r: array<u32>;\n\nconst_assert a > 1;\n"},
        LayoutCase{"StructMembersWithAttributesAndTrailingComma",
                   "struct S{@align(16) a:f32,@size(8)b:vec2<u32>};struct T{x:array<vec4<f32>,2>}",
                   "struct S {\n    @align(16) a: f32,\n    @size(8) b: vec2<u32>,\n}\n\n"
                   "struct T {\n    x: array<vec4<f32>, 2>,\n}\n"},
        LayoutCase{"FunctionAttributesOnTheirOwnLine",
                   "@fragment fn fs(@location(0) @interpolate(flat) c:vec4<u32>,@builtin(position) p:vec4f)"
                   "->@location(0) vec4<f32>{return vec4<f32>(c)+p;}",
                   "@fragment\nfn fs(@location(0) @interpolate(flat) c: vec4<u32>, @builtin(position) p: vec4f) "
                   "-> @location(0) vec4<f32> {\n    return vec4<f32>(c) + p;\n}\n"},
        LayoutCase{"ExpressionsKeepParenthesesAndUnaryForms",
                   "fn f(p:ptr<function,i32>)->i32{let a=-(-1);let b=- -a;let c=(*p)*2;let d=!(a<b)&&true;"
                   "let e=~a>>1u;let g=&(*p);return a-(b-c)+array<i32,2>(1,2,)[0];}",
                   "fn f(p: ptr<function, i32>) -> i32 {\n    let a = -(-1);\n    let b = - -a;\n"
                   "    let c = (*p) * 2;\n    let d = !(a < b) && true;\n    let e = ~a >> 1u;\n"
                   "    let g = &(*p);\n    return a - (b - c) + array<i32, 2>(1, 2)[0];\n}\n"},
        LayoutCase{"LiteralsAsWritten",
                   "const a=0x1Fu;const b=1e-3f;const c=.5;const d=0X1.8p1;",
                   "const a = 0x1Fu;\n\nconst b = 1e-3f;\n\nconst c = .5;\n\nconst d = 0X1.8p1;\n"},
        LayoutCase{"StatementsOnePerLine",
                   "fn f(){var x=1;x+=2;x<<=1u;x++;x--;_=x;let s=vec2(1,2).yx;{x=3;}"
                   "if(x>0){x=0;}else if x<0{x=1;}else{discard;}while x<4{x++;}"
                   "for(var i=0;i<4;i++){if i==2{continue;}break;}for(;;){break;}const_assert 1<2;return;}",
                   "fn f() {\n    var x = 1;\n    x += 2;\n    x <<= 1u;\n    x++;\n    x--;\n    _ = x;\n"
                   "    let s = vec2(1, 2).yx;\n    {\n        x = 3;\n    }\n"
                   "    if (x > 0) {\n        x = 0;\n    } else if x < 0 {\n        x = 1;\n    } else {\n"
                   "        discard;\n    }\n    while x < 4 {\n        x++;\n    }\n"
                   "    for (var i = 0; i < 4; i++) {\n        if i == 2 {\n            continue;\n        }\n"
                   "        break;\n    }\n    for (;;) {\n        break;\n    }\n    const_assert 1 < 2;\n"
                   "    return;\n}\n"},
        LayoutCase{"SwitchAndLoop",
                   "fn f(v:u32){var n=0u;switch v{case 0u,1u{n=1u;}case 2u,default:{n=2u;}}"
                   "loop{n++;continuing{break if n>3u;}}}",
                   "fn f(v: u32) {\n    var n = 0u;\n    switch v {\n        case 0u, 1u: {\n            n = 1u;\n"
                   "        }\n        case 2u, default: {\n            n = 2u;\n        }\n    }\n"
                   "    loop {\n        n++;\n        continuing {\n            break if n > 3u;\n        }\n"
                   "    }\n}\n"},
        LayoutCase{"StatementAttributes",
                   "@group(0)@binding(0)var t:texture_2d<f32>;@group(0)@binding(1)var s:sampler;"
                   "@fragment fn f(@location(0) u:vec2f)->@location(0) vec4f{"
                   "@diagnostic(off,derivative_uniformity) if u.x>0.5{return textureSample(t,s,u);}"
                   "return vec4f();}",
                   "@group(0) @binding(0) var t: texture_2d<f32>;\n\n@group(0) @binding(1) var s: sampler;\n\n"
                   "@fragment\nfn f(@location(0) u: vec2f) -> @location(0) vec4f {\n"
                   "    @diagnostic(off, derivative_uniformity) if u.x > 0.5 {\n"
                   "        return textureSample(t, s, u);\n    }\n    return vec4f();\n}\n"},
        LayoutCase{"BlankLinesInBodiesKeptAtMostOne",
                   "fn f(){\n\n  var a=1;\n  a=2;\n\n\n\n  a=3;\n\n}\n\n\n\nfn g(){}",
                   "fn f() {\n    var a = 1;\n    a = 2;\n\n    a = 3;\n}\n\nfn g() {\n}\n"}),
    case_name);

// Each comment keeps its place among the tokens. Trailing blanks and \r after a line comment are
// dropped. After a line comment inside an expression, the expression goes on at one more indent
// than its statement. A comment after a dropped lone semicolon moves onto the line of the token
// before it.
INSTANTIATE_TEST_SUITE_P(
    Comments, WriterLayout,
    ::testing::Values(
        LayoutCase{"BeforeADeclaration",
                   "// header\n\n/// doc of a\nconst a=1;\n/* about b */\nconst b=2;",
                   "// header\n\n/// doc of a\nconst a = 1;\n\n/* about b */\nconst b = 2;\n"},
        LayoutCase{"AtTheEndOfALine",
                   "struct S { // opens\n  a: f32, // first\n  b: f32 /* last */\n}\nconst c = 1; // trailing  \r\n",
                   "struct S { // opens\n    a: f32, // first\n    b: f32, /* last */\n}\n\nconst c = 1; // trailing\n"},
        LayoutCase{"InsideAnExpression",
                   "const a = 1 + /* one */ 2;\nconst b = max(1, // first\n2);\n"
                   "fn f(x:i32)->i32{return min(x, // second\n\n// own line\n x) + x;}",
                   "const a = 1 + /* one */ 2;\n\nconst b = max(1, // first\n    2);\n\n"
                   "fn f(x: i32) -> i32 {\n    return min(x, // second\n\n        // own line\n"
                   "        x) + x;\n}\n"},
        LayoutCase{"BetweenAttributes",
                   "@compute /* stage */ @workgroup_size(/* x */ 8 /* y */)\nfn main() {}",
                   "@compute /* stage */ @workgroup_size(/* x */ 8 /* y */)\nfn main() {\n}\n"},
        LayoutCase{"InsideBodies",
                   "fn f() {\n    // first\n    let a = 1;\n\n    // after a blank\n    let b = a; /* b */\n"
                   "    // last\n}\nfn g() { /* empty */ }",
                   "fn f() {\n    // first\n    let a = 1;\n\n    // after a blank\n    let b = a; /* b */\n"
                   "    // last\n}\n\nfn g() { /* empty */\n}\n"},
        LayoutCase{"AtTheEndOfTheFile",
                   "const a = 1;\n\n// the end\n/* really */",
                   "const a = 1;\n\n// the end\n/* really */\n"},
        LayoutCase{"AfterALoneSemicolon",
                   "struct S { a: f32 }; // c\nconst b = 1;; /* d */",
                   "struct S {\n    a: f32,\n} // c\n\nconst b = 1; /* d */\n"},
        LayoutCase{"OnlyComments", "// nothing\n/* here */", "// nothing\n/* here */\n"}),
    case_name);

TEST(WriterErrors, ModuleWithoutSyntaxTreeIsAnError) {
    // A Module and ModuleInfo built directly, not through parse and validate, carry no syntax
    // tree. write_wgsl must then return a failed result rather than text.
    EXPECT_FALSE(write_wgsl(Module{}, ModuleInfo{}));
}

// Checks that 200 nested parentheses are written without the writer returning an error. Since
// parentheses are kept as written, the output is the input plus a newline.
TEST(WriterNesting, DeepExpressionIsWritten) {
    // The prefix is already in the writer's layout (spaces around "="), so no spacing changes are
    // expected.
    std::string source = "const a = ";
    for (int i = 0; i < 200; ++i) source += "(";
    source += "1";
    for (int i = 0; i < 200; ++i) source += ")";
    source += ";";
    // A write failure would return "error: ..." text here, which the comparison below would report
    // in full.
    const std::string written = testing::format_source(source);
    EXPECT_EQ(written, source + "\n");
}

}  // namespace
}  // namespace trovik::wgsl
