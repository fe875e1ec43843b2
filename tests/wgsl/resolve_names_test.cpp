// Name resolution: out-of-order module-scope declarations, cycles, scopes
// and shadowing, predeclared names, and the kinds of names.

#include <gtest/gtest.h>

#include "resolve_test_support.h"
#include "wgsl/module_detail.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

using testing::error_line;

TEST(ResolveNames, ValidModules) {
    const char* cases[] = {
        // Module-scope declarations may be used before they are declared.
        "fn f() -> i32 { return helper() + N; }\nfn helper() -> i32 { return M; }\nconst N = M * 2;\nconst M = 3;",
        "alias A = array<S, N>;\nvar<private> g: A;\nstruct S { x: T }\nalias T = vec2<f32>;\nconst N = 4u;",
        "override size: u32 = 8u;\nvar<workgroup> tile: array<f32, size>;",
        // A nested scope may shadow; the shadow ends with its block.
        "fn f(a: i32) -> i32 {\n  { let a = 2.0; _ = a; }\n  return a;\n}",
        "fn f() -> i32 {\n  var x = 1;\n  for (var x = 0u; x < 4u; x++) { let x = 5.0; _ = x; }\n  return x;\n}",
        // The continuing block sees the loop body's declarations.
        "fn f() {\n  loop {\n    var i = 0;\n    continuing { i++; break if i > 3; }\n  }\n}",
        // A user declaration shadows a built-in function or predeclared type.
        "fn max(a: i32) -> i32 { return a; }\nfn f() -> i32 { return max(3); }",
        "struct vec4f { x: f32 }\nfn f() -> f32 { let v = vec4f(1.0); return v.x; }",
        "fn f() -> f32 { let min = 1.0; return min; }",
        // Predeclared aliases.
        "fn f() -> vec3f { let m: mat2x3f = mat2x3f(); let v: vec2u = vec2u(1u); _ = v; return m[0]; }",
        // A local's initializer refers to the outer declaration it shadows.
        "const x = 1;\nfn f() -> i32 { let x = x + 1; return x; }",
    };
    for (const char* source : cases) {
        std::string message;
        EXPECT_EQ(error_line(source, &message), std::nullopt) << source << "\n" << message;
    }
}

// Past its first few names a function's locals are found by hash instead
// of by a scan: scopes, shadowing and redeclarations behave the same.
TEST(ResolveNames, ScopesOfAFunctionWithManyLocals) {
    std::string many = "  ";
    for (int i = 0; i < 40; ++i) many += "let l" + std::to_string(i) + " = " + std::to_string(i) + "; ";
    many += "\n";
    // `many` goes on a line of its own after the first line.
    const auto with_many = [&](std::string source) { return source.insert(source.find('\n') + 1, many); };
    const char* valid[] = {
        "fn f(a: i32) -> i32 {\n  { let a = 2.0; _ = a; }\n  return a + l39;\n}",
        "fn f() -> i32 {\n  var x = 1;\n  for (var x = 0u; x < 4u; x++) { let x = 5.0; _ = x; }\n  return x;\n}",
        "fn f() -> i32 {\n  { let l3 = 1.0; { let l3 = true; _ = l3; } _ = l3; }\n  return l3;\n}",
        "fn f() {\n  loop {\n    var i = 0;\n    continuing { i++; break if i > 3; }\n  }\n}",
    };
    for (const char* source : valid) {
        std::string message;
        const std::string text = with_many(source);
        EXPECT_EQ(error_line(text, &message), std::nullopt) << text << "\n" << message;
    }
    const struct {
        const char* source;
        std::uint32_t line;
    } errors[] = {
        {"fn f() {\n  let a = 1;\n  var a = 2;\n}", 4},                   // same scope
        {"fn f() {\n  let l7 = 1;\n}", 3},                                 // same scope as the many
        {"fn f(p: i32) {\n  let p = 2;\n}", 3},                            // parameter scope
        {"fn f() -> i32 {\n  { let x = 1; }\n  return x;\n}", 4},         // out of scope
        {"fn f() -> i32 {\n  { let l5 = 1.0; }\n  let y: f32 = l5;\n  return y;\n}", 4},  // the shadow ended
    };
    for (const auto& c : errors) {
        std::string message;
        const std::string text = with_many(c.source);
        EXPECT_EQ(error_line(text, &message), c.line) << text << "\n" << message;
    }
}

TEST(ResolveNames, ErrorsPointAtTheirLine) {
    struct Case {
        const char* source;
        std::uint32_t line;
    } cases[] = {
        {"const A = 1;\nconst B = C;", 2},                                    // undeclared
        {"fn f() {}\nfn f() {}", 2},                                          // redeclared function
        {"const X = 1;\nvar<private> X: i32;", 2},                            // redeclared across kinds
        // Redeclared among many declarations, the first name of each kind far behind.
        {"struct S { a: f32 }\nconst A = 1;\nfn f() {}\nvar<private> v: S;\nconst B = A;\nconst C = B;\n"
         "const D = C;\nconst E = D;\nconst F = E;\nconst G = F;\nfn f() {}\nconst H = G;\nconst I = H;\n"
         "const J = I;\nconst K = J;\nconst L = K;\nconst M = L;\nconst N = M;\nconst O = N;", 11},
        {"fn f() {\n  let a = 1;\n  var a = 2;\n}", 3},                       // same scope
        {"fn f(p: i32) {\n  let p = 2;\n}", 2},                               // parameter scope
        {"fn f() -> i32 {\n  let b = a;\n  let a = 1;\n  return b;\n}", 2},   // used before declared
        {"fn f() -> i32 {\n  { let x = 1; }\n  return x;\n}", 3},             // out of scope
        {"fn f() {\n  let v = f32;\n}", 2},                                   // type as value
        {"fn g() {}\nfn f() {\n  let v = g;\n}", 3},                          // function as value
        {"fn f() {\n  let n = 3;\n  var a: n;\n}", 3},                        // value as type
        {"fn f() {\n  let i32 = 1;\n  var x: i32;\n}", 3},                    // shadowed type
        {"fn f() -> f32 {\n  let max = 1.0;\n  return max(1.0, 2.0);\n}", 3}, // shadowed builtin
        {"fn f() {\n  let x = sqrt;\n}", 2},                                  // builtin as value
        {"var<private> v: vec3<f32>;\nfn f() -> f32 {\n  return v.w;\n}", 3}, // swizzle out of range
        {"struct S { a: f32 }\nfn f(s: S) -> f32 {\n  return s.b;\n}", 3},    // unknown member
        {"var<privat> v: f32;", 1},                                           // unknown address space
        {"@group(0) @binding(0) var<storage, rw> v: f32;", 1},                // unknown access mode
        {"@group(0) @binding(0) var t: texture_storage_2d<rgb8unorm, write>;", 1},
        {"@fragment fn f(@location(0) @interpolate(smooth) v: f32) {}", 1},
        {"@vertex fn f(@builtin(vertex_id) i: u32) -> @builtin(position) vec4f { return vec4f(); }", 1},
        {"enable f64;", 1},
        {"requires no_such_feature;", 1},
        {"@unknown fn f() {}", 1},
        {"fn f() {\n  var x: Undeclared;\n}", 2},
        {"fn f() {\n  let h = 1.0h;\n}", 2},                                  // f16 without enable
        {"fn f() {\n  var h: f16;\n}", 2},
        {"fn f() {\n  vec3<f32>(1.0).x = 2.0;\n}", 2},                         // not a reference
        {"struct A { x: f32, x: i32 }", 1},                                   // duplicate member
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(error_line(c.source, &message), c.line) << c.source << "\n" << message;
    }
}

// Declarations are resolved in one walk in source order, a declaration
// used before it appears being resolved at its first use. What that use
// sees must be what it would see with every module-scope declaration
// resolved first: no locals and no enclosing function in a declaration
// resolved from inside a body, and the error reported first is the first
// of the module-scope declarations, then of the signatures, then of the
// bodies, in that order.
TEST(ResolveNames, DeclarationsUsedBeforeTheyAppearResolveAsInTheirOwnPlace) {
    // The local `a` (an f32) is in scope where G is first used; G's own `a`
    // is the module-scope i32. b and c are resolved inside f's call of b.
    const char* valid =
        "fn f() -> f32 {\n  let a = 5.0;\n  return b(c(a)) + f32(G);\n}\n"
        "fn b(x: S) -> f32 { return x.v; }\nfn c(x: f32) -> S { return S(x); }\n"
        "struct S { v: f32 }\nconst G: i32 = a;\nconst a = 1;";
    std::string message;
    EXPECT_EQ(error_line(valid, &message), std::nullopt) << message;

    struct Case {
        const char* source;
        std::uint32_t line;
    } cases[] = {
        // A module-scope error beats an earlier body's error.
        {"fn f() {\n  let x: i32 = 1.5;\n}\nconst C: u32 = -1;", 4},
        // A signature error beats an earlier body's error.
        {"fn f() {\n  let x: i32 = 1.5;\n}\nfn g(p: Undeclared) {}", 4},
        // The first signature error in the source, though a call meets a later one first.
        {"fn f() {\n  h();\n  let x: i32 = 1.5;\n}\nfn g(p: Undeclared) {}\nfn h(q: Missing) {}", 5},
        // C's initializer is a module-scope expression, though a body uses C first.
        {"fn g() -> i32 {\n  return C;\n}\nconst C = f();\nfn f() -> i32 { return 1; }", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_line(c.source, &message), c.line) << c.source << "\n" << message;
    }
    EXPECT_EQ(message, "function 'f' cannot be called in a module-scope expression");
}

// A cycle of declarations or calls is reported at the name of its first
// declaration in the source, whichever declaration the search started from
// and wherever the cycle closes, with the whole cycle in the message.
TEST(ResolveNames, CyclesAreReportedAtTheirFirstDeclaration) {
    struct Case {
        const char* source;
        std::uint32_t line;
        const char* message;
    } cases[] = {
        {"const A = B;\nconst B = C;\nconst C = A;", 1, "cyclic dependency: 'A' -> 'B' -> 'C' -> 'A'"},
        {"alias A = array<S2, 2>;\nstruct S1 { a: A }\nstruct S2 { s: S1 }", 1,
         "cyclic dependency: 'A' -> 'S2' -> 'S1' -> 'A'"},
        // Entered from a declaration outside the cycle, at its last member.
        {"const U = C;\nconst A = C;\nconst B = A;\nconst C = B;", 2,
         "cyclic dependency: 'A' -> 'C' -> 'B' -> 'A'"},
        {"struct S { next: array<S, 2> }", 1, "cyclic dependency: 'S' -> 'S'"},
        {"fn a() { b(); }\nfn b() { c(); }\nfn c() {\n  a();\n}", 1, "cyclic dependency: 'a' -> 'b' -> 'c' -> 'a'"},
        {"@compute @workgroup_size(1) fn main() { g(); }\nfn f() { g(); }\nfn g() { f(); }", 2,
         "cyclic dependency: 'f' -> 'g' -> 'f'"},
        {"fn f(n: i32) -> i32 {\n  return f(n - 1);\n}", 1, "cyclic dependency: 'f' -> 'f'"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(error_line(c.source, &message), c.line) << c.source;
        EXPECT_EQ(message, c.message) << c.source;
    }
}

// The detail record ties each identifier to its declaration.
TEST(ResolveNames, IdentifiersRecordTheirDeclarations) {
    const char* source =
        "const K = 2;\n"
        "fn f(p: i32) -> i32 {\n"
        "  var v = p;\n"
        "  return v + K + max(p, 1);\n"
        "}\n";
    auto module = parse(source);
    ASSERT_TRUE(module) << module.error().message;
    const ModuleDetail& detail = *module->detail;
    const SyntaxTree& tree = detail.tree;
    std::vector<std::pair<std::string, ResolutionKind>> seen;
    for (std::size_t i = 0; i < tree.templated_idents.size(); ++i) {
        std::string name(tree.text(tree.ident(TemplatedIdentId(static_cast<std::uint32_t>(i))).name));
        ResolutionKind kind = detail.resolution(TemplatedIdentId(static_cast<std::uint32_t>(i))).kind;
        if (kind != ResolutionKind::Unresolved) seen.emplace_back(name, kind);
    }
    auto kind_of = [&](std::string_view name) {
        for (auto& [n, k] : seen)
            if (n == name) return k;
        return ResolutionKind::Unresolved;
    };
    EXPECT_EQ(kind_of("K"), ResolutionKind::ModuleDecl);
    EXPECT_EQ(kind_of("p"), ResolutionKind::Parameter);
    EXPECT_EQ(kind_of("v"), ResolutionKind::Local);
    EXPECT_EQ(kind_of("max"), ResolutionKind::BuiltinFunction);
    EXPECT_EQ(kind_of("i32"), ResolutionKind::PredeclaredType);

    // The local `var v` is a reference to an i32 in function memory.
    for (std::size_t i = 0; i < tree.templated_idents.size(); ++i) {
        const Resolution r = detail.resolution(TemplatedIdentId(static_cast<std::uint32_t>(i)));
        if (r.kind != ResolutionKind::Local) continue;
        const ExpressionInfo use = detail.local_use(StmtId{r.index});
        ASSERT_TRUE(use.type.is_reference());
        EXPECT_EQ(use.type.reference->space, AddressSpace::Function);
        EXPECT_EQ(type_text(module->types, use.type.type), "i32");
    }
}

// Module-scope ordering is iterative: a long chain of declarations written
// in reverse order resolves.
TEST(ResolveNames, LongDeclarationChainInReverseOrder) {
    std::string source;
    constexpr int kCount = 20000;
    for (int i = kCount; i > 0; --i) source += "const c" + std::to_string(i) + " = c" + std::to_string(i - 1) + " + 1;\n";
    source += "const c0 = 0;\nconst_assert c" + std::to_string(kCount) + " == " + std::to_string(kCount) + ";\n";
    std::string message;
    EXPECT_EQ(error_line(source, &message), std::nullopt) << message;
}

}  // namespace
}  // namespace trovik::wgsl
