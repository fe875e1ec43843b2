// Module scope: directives, every declaration kind, attributes and their
// arity, documentation comments.

#include <gtest/gtest.h>

#include <string>

#include "syntax_dump.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

// Returns either the dumped shape of the module or "error: " plus the first message, so successes
// and failures compare as one string.
std::string module_shape(const std::string& source) {
    auto tree = parse_syntax(source);
    if (!tree) return "error: " + tree.error().message;
    return testing::dump_module(*tree);
}

struct Case {
    const char* source;
    const char* shape;
};

// The dump normalizes the source. Calls print as "(call name args)", attribute arguments are
// separated by spaces, struct members always end with a comma, a trailing comma after parameters
// is dropped, and stray ';' between declarations disappear.
TEST(ParseDeclarations, EveryKind) {
    const Case cases[] = {
        {"const a = 1;", "const a = 1\n"},
        {"const b: vec2<f32> = vec2(1.0);", "const b: vec2<f32> = (call vec2 1.0)\n"},
        {"@id(7) override c: f32;", "@id(7) override c: f32\n"},
        {"override d = 2.0;", "override d = 2.0\n"},
        {"var<private> e: u32 = 0u;", "var<private> e: u32 = 0u\n"},
        {"@group(0) @binding(1) var<storage, read_write> buf: array<u32>;",
         "@group(0) @binding(1) var<storage, read_write> buf: array<u32>\n"},
        {"@group(0) @binding(2) var tex: texture_2d<f32>;", "@group(0) @binding(2) var tex: texture_2d<f32>\n"},
        {"alias V = vec4<f32>;", "alias V = vec4<f32>\n"},
        {"struct S { @align(16) a: f32, @size(8) b: vec2<i32> }",
         "struct S { @align(16) a: f32, @size(8) b: vec2<i32>, }\n"},
        {"struct T { x: f32, };", "struct T { x: f32, }\n"},
        {"const_assert 1 < 2;", "const_assert (< 1 2)\n"},
        {"fn f() {}", "fn f() { }\n"},
        {"fn g(a: i32, @builtin(position) p: vec4<f32>,) -> i32 { return a; }",
         "fn g(a: i32, @builtin(position) p: vec4<f32>) -> i32 { return a; }\n"},
        {"@vertex fn vs(@location(0) x: vec3<f32>) -> @builtin(position) @invariant vec4<f32> { return vec4(x, 1.0); }",
         "@vertex fn vs(@location(0) x: vec3<f32>) -> @builtin(position) @invariant vec4<f32> { return (call vec4 x 1.0); }\n"},
        {"@compute @workgroup_size(8, 8, 1) fn cs() {}", "@compute @workgroup_size(8 8 1) fn cs() { }\n"},
        {"@fragment fn fs(@location(0) @interpolate(flat, either) i: u32) -> @location(0) @blend_src(1) vec4<f32> { }",
         "@fragment fn fs(@location(0) @interpolate(flat either) i: u32) -> @location(0) @blend_src(1) vec4<f32> { }\n"},
        {"@must_use @diagnostic(info, derivative_uniformity) fn h() -> f32 { return 1.0; }",
         "@must_use @diagnostic(info derivative_uniformity) fn h() -> f32 { return 1.0; }\n"},
        {"fn p(q: ptr<function, array<f32, 4>>) {}", "fn p(q: ptr<function, array<f32, 4>>) { }\n"},
        {";;const a = 1;;", "const a = 1\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(module_shape(c.source), c.shape) << c.source;
}

TEST(ParseDeclarations, Directives) {
    // The enable list ends with a trailing comma, which adds no third name.
    auto tree = parse_syntax(
        "enable f16, clip_distances,;\nrequires readonly_and_readwrite_storage_textures;\n"
        "diagnostic(off, derivative_uniformity);\nenable subgroups;\nconst a = 1;");
    ASSERT_TRUE(tree.has_value()) << tree.error().message;
    ASSERT_EQ(tree->directives.size(), 4u);
    const Directive& enable = tree->directives[0];
    EXPECT_EQ(enable.kind, DirectiveKind::Enable);
    ASSERT_EQ(enable.names.size(), 2u);
    // Directive names are kept as a list range and read through the tree.
    EXPECT_EQ(tree->text(tree->list(enable.names)[1]), "clip_distances");
    // The directive's span runs from its keyword through the closing ';'.
    EXPECT_EQ(tree->text(enable.span), "enable f16, clip_distances,;");
    EXPECT_EQ(tree->directives[1].kind, DirectiveKind::Requires);
    EXPECT_EQ(tree->directives[2].kind, DirectiveKind::Diagnostic);
    EXPECT_EQ(tree->text(tree->directives[2].diagnostic.severity), "off");
    EXPECT_EQ(tree->text(tree->directives[2].diagnostic.rule), "derivative_uniformity");
    // A one-word rule leaves rule_suffix empty.
    EXPECT_TRUE(tree->directives[2].diagnostic.rule_suffix.empty());
    // Directives are kept apart from declarations, so only the const is in decls.
    EXPECT_EQ(tree->decls.size(), 1u);
}

// Each source is checked against the first error it reports. The cases cover missing initializers,
// a directive placed after a declaration, attributes on kinds that take none, wrong attribute
// arity, and unknown attributes.
TEST(ParseDeclarations, Errors) {
    const Case cases[] = {
        {"let scale = 2.0;", "error: expected a module-scope declaration, found 'let'"},
        {"const LIMIT: u32;", "error: expected '=', found ';'"},
        {"const a = 1;\nenable f16;", "error: 'enable' directive after a declaration"},
        {"diagnostic(fatal, derivative_uniformity);", "error: unknown diagnostic severity 'fatal': expected 'error', 'warning', 'info' or 'off'"},
        {"fn f() i32 {}", "error: expected '->' or '{', found 'i32'"},
        {"fn f( {}", "error: expected parameter name, found '{'"},
        {"fn f(a: i32 b: i32) {}", "error: expected ',' or ')', found 'b'"},
        {"struct S { a: f32; }", "error: expected ',' or '}', found ';'"},
        {"struct S {}", "error: expected member name, found '}'"},
        {"@id(1) const q = 2;", "error: attributes are not allowed on 'const' declarations"},
        {"@group(0) struct S { a: f32 }", "error: attributes are not allowed on structs"},
        {"@vertex", "error: expected 'fn', 'var' or 'override' after attributes, found end of file"},
        {"@compute() fn f() {}", "error: attribute '@compute' takes no arguments"},
        {"@group fn f() {}", "error: attribute '@group' expects 1 argument, found none"},
        {"@binding(1, 2) var x: i32;", "error: attribute '@binding' expects 1 argument, found 2"},
        {"@workgroup_size(1, 2, 3, 4) fn f() {}", "error: attribute '@workgroup_size' expects 1 to 3 arguments, found 4"},
        {"@builtin(1 + 2) var x: i32;", "error: expected a name in '@builtin', found an expression"},
        {"@unknown fn f() {}", "error: unknown attribute '@unknown'"},
        {"var<private> x: array<f32, 4;", "error: expected '=' or ';', found '<'"},
        {"var<private> y: i32 = 1 2;", "error: expected ';', found '2'"},
        {"fn f() {", "error: expected '}', found end of file"},
        {"alias = i32;", "error: expected alias name, found '='"},
        {"enable;", "error: expected extension name, found ';'"},
        {"}", "error: expected a module-scope declaration, found '}'"},
    };
    for (const Case& c : cases) EXPECT_EQ(module_shape(c.source), c.shape) << c.source;
}

TEST(ParseDeclarations, DocumentationCommentsAttachToTheNextDeclaration) {
    // The source mixes doc and plain comments in positions that decide whether a doc attaches.
    const std::string source =
        "// plain\n"
        "/// Scale factor.\n"
        "/// Second line.\n"
        "const scale = 2.0;\n"
        "/** Block doc. */ struct S {\n"
        "  /// The x.\n"
        "  x: f32, // trailing\n"
        "  y: f32,\n"
        "}\n"
        "/// detached by a plain comment\n"
        "// plain\n"
        "fn f() {}\n"
        "/**/ /*** not doc */ //// not doc\n"
        "const b = 1;\n";
    auto tree = parse_syntax(source);
    ASSERT_TRUE(tree.has_value()) << tree.error().message;
    auto doc_texts = [&](ListRange<Comment> r) {
        std::vector<std::string> out;
        for (const Comment& c : tree->list(r)) out.emplace_back(tree->text(c.span));
        return out;
    };
    // The four declarations are scale, S, f and b.
    ASSERT_EQ(tree->decls.size(), 4u);
    EXPECT_EQ(doc_texts(tree->decls[0].doc), (std::vector<std::string>{"/// Scale factor.", "/// Second line."}));
    EXPECT_EQ(doc_texts(tree->decls[1].doc), (std::vector<std::string>{"/** Block doc. */"}));
    // f's doc is dropped because a plain comment stands between it and f.
    EXPECT_TRUE(tree->decls[2].doc.empty());
    EXPECT_TRUE(tree->decls[3].doc.empty());
    const auto s = std::get<StructDecl>(tree->decls[1].node);
    const auto members = tree->list(s.members);
    // Doc comments also attach to struct members.
    EXPECT_EQ(doc_texts(members[0].doc), (std::vector<std::string>{"/// The x."}));
    EXPECT_TRUE(members[1].doc.empty());  // `// trailing` is a plain comment

    std::vector<CommentKind> kinds;
    for (const Comment& c : tree->comments) kinds.push_back(c.kind);
    using K = CommentKind;
    // The kinds cover every comment in source order, including the trailing one after x.
    EXPECT_EQ(kinds, (std::vector<K>{K::Line, K::DocLine, K::DocLine, K::DocBlock, K::DocLine, K::Line, K::DocLine,
                                     K::Line, K::Block, K::Block, K::Line}));

    // With parse_doc_comments off, no declaration gets a doc. Doc-shaped comments are recorded as
    // plain Line or Block comments instead.
    ParseOptions no_docs;
    no_docs.parse_doc_comments = false;
    auto plain = parse_syntax(source, no_docs);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->decls[0].doc.empty());
    EXPECT_EQ(plain->comments[1].kind, CommentKind::Line);
    EXPECT_EQ(plain->comments[3].kind, CommentKind::Block);
}

TEST(ParseDeclarations, TreeOutlivesTheInputAndSurvivesCopies) {
    // The name is long so that the string keeps it in heap storage, where overwriting it changes
    // the bytes any view into the input would see.
    std::string source = "const a_long_enough_name_to_avoid_small_buffers = 1;";
    auto tree = parse_syntax(source);
    ASSERT_TRUE(tree.has_value());
    // The input is overwritten before the tree is copied and moved; the names must still read
    // correctly, so the tree holds its own text.
    source.assign(source.size(), 'x');
    SyntaxTree copy = *tree;
    // The move comes after the copy, so both a copy and a moved-to tree are checked.
    SyntaxTree moved = std::move(*tree);
    const auto v = std::get<ValueDecl>(copy.decls[0].node);
    EXPECT_EQ(copy.text(v.name), "a_long_enough_name_to_avoid_small_buffers");
    EXPECT_EQ(moved.text(std::get<ValueDecl>(moved.decls[0].node).name), "a_long_enough_name_to_avoid_small_buffers");
}

}  // namespace
}  // namespace trovik::wgsl
