// Statement trees: every statement form, attributes on statements, and the
// placement rules of `continuing` and `break if`.

#include <gtest/gtest.h>

#include <string>

#include "syntax_dump.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

// Parses `fn f() { <body> }` and prints the function body.
std::string body_shape(const std::string& body) {
    // The body is inserted between the braces with no spaces added, so a row's text is exactly
    // what the function body holds.
    const std::string source = "fn f() {" + body + "}";
    auto tree = parse_syntax(source);
    // Only the message is returned, so the rows compare error text without location.
    if (!tree) return "error: " + tree.error().message;
    // std::get assumes the first declaration is the function; in the dump each statement is
    // followed by "; " inside "{ }", and an omitted part prints as '-', as in "return -;" and "for
    // (-; -; -)".
    return testing::dump_block(*tree, std::get<FunctionDecl>(tree->decls[0].node).body);
}

struct Case {
    const char* body;
    const char* shape;
};

TEST(ParseStatements, EveryForm) {
    // The rows cover selectors with and without ':' and a trailing comma before the case body, a
    // continuing block with a final "break if", for headers with each part omitted, and a
    // diagnostic attribute placed before a statement or before a loop body.
    const Case cases[] = {
        {";", "{ empty; }"},
        {"return;", "{ return -; }"},
        {"return a + 1;", "{ return (+ a 1); }"},
        {"var x: i32 = 1;", "{ var x: i32 = 1; }"},
        {"var<function> v: vec4<f32>;", "{ var<function> v: vec4<f32>; }"},
        {"let y = 2u;", "{ let y = 2u; }"},
        {"const z: f32 = 1.0;", "{ const z: f32 = 1.0; }"},
        {"x = 1;", "{ x = 1; }"},
        {"a.b[i] += 2;", "{ (index (. a b) i) += 2; }"},
        {"x <<= 1u; x >>= 2u; x ^= y;", "{ x <<= 1u; x >>= 2u; x ^= y; }"},
        {"*p = 3;", "{ (deref p) = 3; }"},
        {"(*p).x = 3;", "{ (. (paren (deref p)) x) = 3; }"},
        {"i++; j--;", "{ i++; j--; }"},
        {"_ = f(1);", "{ _ = (call f 1); }"},
        {"g();", "{ (call g); }"},
        {"workgroupBarrier(); textureStore(t, c, v);", "{ (call workgroupBarrier); (call textureStore t c v); }"},
        {"discard;", "{ discard; }"},
        {"const_assert N > 1;", "{ const_assert (> N 1); }"},
        {"{ let a = 1; }", "{ { let a = 1; }; }"},
        {"if a { x = 1; }", "{ if a { x = 1; }; }"},
        {"if (a) {} else if b {} else { return; }", "{ if (paren a) { } else if b { } else { return -; }; }"},
        {"switch x { case 1, 2: { } case 3, default { break; } }",
         "{ switch x { case 1 2 { } case 3 default { break; } }; }"},
        {"switch (x) { default: {} case 1u, {} }", "{ switch (paren x) { default { } case 1u { } }; }"},
        {"loop { if a { break; } continuing { i++; break if i > 4; } }",
         "{ loop { if a { break; }; } continuing { i++; break if (> i 4); }; }"},
        {"loop { continue; }", "{ loop { continue; }; }"},
        {"for (var i = 0; i < 4; i++) { }", "{ for (var i = 0; (< i 4); i++) { }; }"},
        {"for (;;) { break; }", "{ for (-; -; -) { break; }; }"},
        {"for (f(); ; x = 1) {}", "{ for ((call f); -; x = 1) { }; }"},
        {"while i < 4 { i += 1; }", "{ while (< i 4) { i += 1; }; }"},
        {"@diagnostic(off, derivative_uniformity) if a {}",
         "{ @diagnostic(off derivative_uniformity) if a { }; }"},
        {"loop @diagnostic(warning, chromium.subgroup_matrix_uniformity) { break; }",
         "{ loop @diagnostic(warning chromium.subgroup_matrix_uniformity) { break; }; }"},
    };
    for (const Case& c : cases) EXPECT_EQ(body_shape(c.body), c.shape) << c.body;
}

TEST(ParseStatements, Errors) {
    // Some rows mark what is a statement rather than an expression: "let j = i++;" stops at '++',
    // and "a + 1;" is rejected because a bare expression is only a statement when it is a call. A
    // continuing block must close its loop and "break if" must end the continuing block.
    const Case cases[] = {
        {"if (y = x) {}", "error: expected ')', found '='"},
        {"a + 1;", "error: expected '=', '++', '--' or a compound assignment, found '+'"},
        {"if (x > 0) y = 1;", "error: expected '{', found 'y'"},
        {"let j = i++;", "error: expected ';', found '++'"},
        {"let x: i32;", "error: expected '=', found ';'"},
        {"let _ = 5;", "error: expected name, found '_'"},
        {"var loop = 0;", "error: expected variable name, found keyword 'loop'"},
        {"override g = 1.0;", "error: expected statement, found 'override'"},
        {"break if a;", "error: 'break if' is only allowed as the last statement of a 'continuing' block"},
        {"loop { continuing { } i++; }", "error: expected '}', found 'i'"},
        {"loop { continuing { break if a; i++; } }",
         "error: 'break if' must be the last statement of a 'continuing' block, but 'i' follows it"},
        {"switch x { }", "error: expected 'case' or 'default', found '}'"},
        {"switch x { case 1 }", "error: expected '{', found '}'"},
        {"@if a {}", "error: expected attribute name, found 'if'"},
        {"@diagnostic(off, x) let a = 1;", "error: expected 'if', 'switch', 'loop', 'for', 'while' or '{' after attributes, found 'let'"},
        {"x = 1", "error: expected ';', found '}'"},
        {"var v: vec3<f32 = vec3(1.0);", "error: expected '=' or ';', found '<'"},
        {"f<i32>;", "error: expected '(', found ';'"},
        {"for (let i = 0; i < 1) {}", "error: expected ';', found ')'"},
    };
    for (const Case& c : cases) EXPECT_EQ(body_shape(c.body), c.shape) << c.body;
}

TEST(ParseStatements, SpansIncludeAttributesAndSemicolon) {
    // The space before the final ';' checks that a statement's span runs to its semicolon, not to
    // the end of the last expression.
    const std::string source = "fn f() { @diagnostic(off, derivative_uniformity) while a { } let x = 1 ; }";
    auto tree = parse_syntax(source);
    ASSERT_TRUE(tree.has_value());
    // The body's StmtId comes from the function declaration, and the compound statement inside it
    // holds the list of child statements.
    const Statement body_stmt = tree->stmt(std::get<FunctionDecl>(tree->decls[0].node).body);
    const auto& body = std::get<CompoundStmt>(body_stmt.node);
    // list() turns the stored statement list into StmtIds; the two statements here are the while
    // loop and the let.
    const auto stmts = tree->list(body.statements);
    ASSERT_EQ(stmts.size(), 2u);
    // The attribute comes first in the span, so a statement's text starts at its '@', not at its
    // keyword.
    EXPECT_EQ(tree->text(tree->stmt(stmts[0]).span), "@diagnostic(off, derivative_uniformity) while a { }");
    // The span ends at the ';', keeping the space written before it.
    EXPECT_EQ(tree->text(tree->stmt(stmts[1]).span), "let x = 1 ;");
}

}  // namespace
}  // namespace trovik::wgsl
