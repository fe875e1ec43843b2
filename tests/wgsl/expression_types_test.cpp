// The types the resolver gives expressions: operators and their overloads,
// automatic conversions and concretization, constructors, swizzles, member
// access and indexing, references and pointers.

#include <gtest/gtest.h>

#include "resolve_test_support.h"
#include "wgsl/module_detail.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

// The type text of `name` (a `let`, `var` or `const` of the function `f`),
// written as a reference when it is one.
std::string type_of_local(std::string_view prelude, std::string_view name, std::string_view decl) {
    // The declaration becomes the body of fn f, placed after the prelude and a newline. The
    // prelude can then declare module-scope names that the declaration uses.
    std::string source = std::string(prelude) + "\nfn f() {\n  " + std::string(decl) + "\n}\n";
    auto module = parse(source);
    // The "error: " prefix is what MismatchesAreErrors looks for.
    if (!module) return "error: " + module.error().message;
    const ModuleDetail& detail = *module->detail;
    // Every statement of the module is scanned, not only those of f.
    for (std::size_t i = 0; i < detail.tree.statements.size(); ++i) {
        const ExpressionInfo use = detail.local_use(StmtId{static_cast<std::uint32_t>(i)});
        // Statements for which local_use reports no type are skipped.
        if (use.type.type == kNoType) continue;
        const Statement statement = detail.tree.stmt(StmtId{static_cast<std::uint32_t>(i)});
        const auto& node = statement.node;
        // Only var statements and value statements (let and const) supply a name here.
        Ident ident;
        if (auto* v = std::get_if<VarStmt>(&node)) ident = v->decl.name;
        if (auto* v = std::get_if<ValueStmt>(&node)) ident = v->decl.name;
        // Helper locals such as v and p in the cases are skipped by name, so only x is reported.
        if (detail.tree.text(ident) != name) continue;
        std::string text = type_text(module->types, use.type.type);
        // A var yields a reference, shown for example as "ref<S>" for `var x: S;`. A let holding
        // &v is a pointer value, not a reference, so it gets no wrapper.
        return use.type.is_reference() ? "ref<" + text + ">" : text;
    }
    // Returned when parsing succeeds but no typed local has the name.
    return "not found";
}

TEST(ExpressionTypes, OfLocalDeclarations) {
    // The prelude provides a struct, a mat3x2 so the matrix overloads can be told apart, and
    // private and storage variables for the pointer address spaces. m has 3 columns of vec2, so m
    // * vec3 gives vec2 and vec2 * m gives vec3.
    const char* prelude =
        "struct S { a: vec3<f32>, b: array<u32, 4> }\n"
        "var<private> g: S;\n"
        "var<private> m: mat3x2<f32>;\n"
        "@group(0) @binding(0) var<storage, read_write> buf: array<vec4<i32>>;";
    struct Case {
        const char* decl;
        const char* type;
    } cases[] = {
        // Concretization of abstract initializers.
        {"let x = 1;", "i32"},
        {"let x = 1.0;", "f32"},
        {"let x = 1 + 2.5;", "f32"},
        {"const x = 1 + 2.5;", "AbstractFloat"},
        {"const x = vec2(1, 2);", "vec2<AbstractInt>"},
        {"var x = array(1, 2u);", "ref<array<u32, 2>>"},
        {"let x = vec3(1, 2.0, 3);", "vec3<f32>"},
        // Abstract operands convert to the concrete side.
        {"let x = 1u + 2;", "u32"},
        {"let x = 2 * vec3<f32>(1.0);", "vec3<f32>"},
        {"let x = vec3<f32>(1.0) < vec3(2.0);", "vec3<bool>"},
        {"let x = 1u << 3;", "u32"},
        // Matrix overloads.
        {"let x = m * vec3(1.0, 2.0, 3.0);", "vec2<f32>"},
        {"let x = vec2(1.0, 2.0) * m;", "vec3<f32>"},
        {"let x = m * mat2x3<f32>();", "mat2x2<f32>"},
        {"let x = m * 2.0;", "mat3x2<f32>"},
        {"let x = m[1];", "vec2<f32>"},
        // Members, swizzles and indexing keep references where they can.
        {"let x = g.a.zx;", "vec2<f32>"},
        {"let x = g.a.rgb.b;", "f32"},
        {"let x = g.b[2];", "u32"},
        {"let x = &g.b[2];", "ptr<private, u32, read_write>"},
        {"let x = &buf[0];", "ptr<storage, vec4<i32>, read_write>"},
        {"let x = buf[1].w;", "i32"},
        {"var v = vec4<f32>(); let x = &v;", "ptr<function, vec4<f32>, read_write>"},
        {"var v = vec4<f32>(); let p = &v; let x = p.y;", "f32"},
        {"var v = vec4<f32>(); let p = &v; let x = (*p).xy;", "vec2<f32>"},
        // Constructors and conversions.
        {"let x = vec4<f32>(vec2(1.0), 0.0, 1.0);", "vec4<f32>"},
        {"let x = vec3<u32>(vec3<i32>());", "vec3<u32>"},
        {"let x = mat2x2(vec2(1.0), vec2(2.0));", "mat2x2<f32>"},
        {"let x = mat2x2<f32>(1, 2, 3, 4);", "mat2x2<f32>"},
        {"let x = S(vec3(0.0), array(1u, 2u, 3u, 4u));", "S"},
        {"let x = array<S, 2>();", "array<S, 2>"},
        {"let x = f32(1u) + f32(true);", "f32"},
        {"let x = vec2<bool>(true);", "vec2<bool>"},
        {"let x = !vec2(true, false);", "vec2<bool>"},
        {"let x = ~vec2(1u, 2u);", "vec2<u32>"},
        {"let x = -vec2(1, 2);", "vec2<i32>"},
        {"var x: S;", "ref<S>"},
    };
    // Every case declares the local x, whose type text must match exactly.
    for (const Case& c : cases) EXPECT_EQ(type_of_local(prelude, "x", c.decl), c.type) << c.decl;
}

TEST(ExpressionTypes, MismatchesAreErrors) {
    // Each declaration is placed in f with an empty prelude and must be rejected.
    const char* cases[] = {
        "let x = 1i + 1u;",
        "let x = 1.0f + 1.0h;",
        "let x = vec2(1, 2) + vec3(1, 2, 3);",
        "let x = vec2(1.0) == 1.0;",
        "let x = true + false;",
        "let x = mat2x2<f32>() * vec3<f32>();",
        "let x = mat2x2<f32>() / 2.0;",
        "let x = -1u;",
        "let x = !1;",
        "let x = ~1.0;",
        "let x = 1 << 1i;",
        "let x: i32 = 1.5;",
        "let x = vec3<f32>(1.0, 2.0);",
        "let x = vec3<f32>(vec2<i32>(), 1.0);",
        "let x = vec2(1i, 1u);",
        "let x = array(1i, 2u);",
        "let x = vec3<f32>(1.0).xw;",
        "let x = vec4<f32>(1.0).xg;",
        "let x = vec4<f32>(1.0).xyzwx;",
        "var v = vec2<f32>(); let p = &v.x;",
        "let a = 1; let p = &a;",
        "let x = *1;",
        "let x = 1.0[0];",
        "let x = array<f32, 2>()[1.0];",
    };
    for (const char* decl : cases) {
        // A case without an x that is still accepted returns "not found", which has no "error: "
        // prefix and so fails too. The printed text shows what was inferred instead.
        std::string text = type_of_local("", "x", decl);
        EXPECT_TRUE(text.starts_with("error: ")) << decl << " -> " << text;
    }
}

}  // namespace
}  // namespace trovik::wgsl
