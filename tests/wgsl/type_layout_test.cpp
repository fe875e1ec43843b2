// Memory layout of types built in the arena: alignment, size, array strides,
// struct member offsets and spans.

#include <gtest/gtest.h>

#include "wgsl/layout.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

// One row of the table below: make builds the type inside the arena it is handed, so a row needs
// no handle of its own; align and size are the values layout_of must return, and name only labels
// a failing expectation.
struct LayoutCase {
    const char* name;
    TypeHandle (*make)(TypeArena&);
    std::uint32_t align;
    std::uint32_t size;
};

// Three-element vectors align like four-element ones, so vec3<f32> aligns to 16 yet is 12 bytes. A
// matrix is laid out as an array of its column vectors, so mat3x3<f32> is 3 × 16 = 48, mat4x2<f32>
// is 4 × 8 = 32 and mat3x3<f16> is 3 × 8 = 24. A runtime-sized array reports one stride as its
// size.
TEST(TypeLayout, ScalarsVectorsMatricesAndArrays) {
    const LayoutCase cases[] = {
        {"i32", [](TypeArena& a) { return a.scalar(kI32); }, 4, 4},
        {"f16", [](TypeArena& a) { return a.scalar(kF16); }, 2, 2},
        {"vec2<f32>", [](TypeArena& a) { return a.vector(2, kF32); }, 8, 8},
        {"vec3<f32>", [](TypeArena& a) { return a.vector(3, kF32); }, 16, 12},
        {"vec4<u32>", [](TypeArena& a) { return a.vector(4, kU32); }, 16, 16},
        {"vec3<f16>", [](TypeArena& a) { return a.vector(3, kF16); }, 8, 6},
        {"vec2<f16>", [](TypeArena& a) { return a.vector(2, kF16); }, 4, 4},
        {"mat3x3<f32>", [](TypeArena& a) { return a.matrix(3, 3, kF32); }, 16, 48},
        {"mat2x3<f32>", [](TypeArena& a) { return a.matrix(2, 3, kF32); }, 16, 32},
        {"mat4x2<f32>", [](TypeArena& a) { return a.matrix(4, 2, kF32); }, 8, 32},
        {"mat3x3<f16>", [](TypeArena& a) { return a.matrix(3, 3, kF16); }, 8, 24},
        {"atomic<u32>", [](TypeArena& a) { return a.atomic(kU32); }, 4, 4},
        {"array<vec3<f32>, 4>",
         [](TypeArena& a) { return a.array(a.vector(3, kF32), ArraySizeConstant{4}); }, 16, 64},
        {"array<f16, 3>", [](TypeArena& a) { return a.array(a.scalar(kF16), ArraySizeConstant{3}); }, 2, 6},
        {"array<u32> (one stride)", [](TypeArena& a) { return a.array(a.scalar(kU32), ArraySizeRuntime{}); }, 4, 4},
    };
    // Each case builds in a fresh arena, so types interned by an earlier case cannot change the
    // handles or layouts of the next.
    for (const LayoutCase& c : cases) {
        TypeArena arena;
        TypeHandle t = c.make(arena);
        TypeLayout l = layout_of(arena.types(), t);
        EXPECT_EQ(l.align, c.align) << c.name;
        EXPECT_EQ(l.size, c.size) << c.name;
    }
}

// The stride is the element size rounded up to the element alignment. vec3<f32> is 12 bytes at
// alignment 16, giving 16. vec3<f16> is 6 bytes at alignment 8, giving 8. The arena stores the
// stride on the ArrayType it builds.
TEST(TypeLayout, ArrayStrideRoundsElementSizeUpToAlignment) {
    TypeArena arena;
    TypeHandle a = arena.array(arena.vector(3, kF32), ArraySizeConstant{2});
    EXPECT_EQ(std::get<ArrayType>(arena.inner(a)).stride, 16u);
    TypeHandle b = arena.array(arena.vector(3, kF16), ArraySizeConstant{2});
    EXPECT_EQ(std::get<ArrayType>(arena.inner(b)).stride, 8u);
}

// Collects the offsets the arena stored on each member, in declaration order; std::get throws
// std::bad_variant_access if s is not a struct type.
std::vector<std::uint32_t> offsets(const TypeArena& arena, TypeHandle s) {
    std::vector<std::uint32_t> out;
    for (const StructMember& m : std::get<StructType>(arena.inner(s)).members) out.push_back(m.offset);
    return out;
}

// Each member starts at the previous end rounded up to its own alignment, and the span is the last
// end rounded up to the largest alignment. In B, x ends at 4, inner (align 16, span 32) moves to
// 16 and ends at 48, list (stride 32) covers 48 to 112, and tail ends at 116, which rounds up to
// 128.
TEST(TypeLayout, StructMembersFollowAlignment) {
    TypeArena arena;
    // struct Light { color: vec3<f32>, intensity: f32 }: the f32 fills the vec3's padding.
    StructMemberInput light[] = {{"color", arena.vector(3, kF32), {}, {}, {}},
                                 {"intensity", arena.scalar(kF32), {}, {}, {}}};
    TypeHandle l = arena.structure("Light", light);
    EXPECT_EQ(offsets(arena, l), (std::vector<std::uint32_t>{0, 12}));
    EXPECT_EQ(std::get<StructType>(arena.inner(l)).span, 16u);

    // struct A { a: f32, b: vec3<f32>, c: f32 } -> 0, 16, 28; span 32.
    StructMemberInput a[] = {{"a", arena.scalar(kF32), {}, {}, {}},
                             {"b", arena.vector(3, kF32), {}, {}, {}},
                             {"c", arena.scalar(kF32), {}, {}, {}}};
    TypeHandle sa = arena.structure("A", a);
    EXPECT_EQ(offsets(arena, sa), (std::vector<std::uint32_t>{0, 16, 28}));
    EXPECT_EQ(std::get<StructType>(arena.inner(sa)).span, 32u);

    // Nested struct and array of structs: struct B { x: f32, inner: A, list: array<A, 2>, tail: u32 }
    StructMemberInput b[] = {{"x", arena.scalar(kF32), {}, {}, {}},
                             {"inner", sa, {}, {}, {}},
                             {"list", arena.array(sa, ArraySizeConstant{2}), {}, {}, {}},
                             {"tail", arena.scalar(kU32), {}, {}, {}}};
    TypeHandle sb = arena.structure("B", b);
    EXPECT_EQ(offsets(arena, sb), (std::vector<std::uint32_t>{0, 16, 48, 112}));
    EXPECT_EQ(std::get<StructType>(arena.inner(sb)).span, 128u);
    EXPECT_EQ(layout_of(arena.types(), sb).align, 16u);
}

// @size(20) makes a take 20 bytes, @align(32) moves b from 20 to 32, and c (align 8) follows b's
// end at 36 by starting at 40 and ends at 48. The struct alignment becomes 32, so the span rounds
// 48 up to 64.
TEST(TypeLayout, AlignAndSizeAttributesOverrideTheMemberLayout) {
    TypeArena arena;
    // struct S { @size(20) a: f32, @align(32) b: f32, c: vec2<f32> } -> 0, 32, 40; span 64 (align 32).
    StructMemberInput s[] = {{"a", arena.scalar(kF32), std::nullopt, 20u, {}},
                             {"b", arena.scalar(kF32), 32u, std::nullopt, {}},
                             {"c", arena.vector(2, kF32), {}, {}, {}}};
    TypeHandle t = arena.structure("S", s);
    EXPECT_EQ(offsets(arena, t), (std::vector<std::uint32_t>{0, 32, 40}));
    EXPECT_EQ(std::get<StructType>(arena.inner(t)).span, 64u);
    EXPECT_EQ(layout_of(arena.types(), t).align, 32u);
}

// a and b take 2 bytes each, c (vec3<f16>, align 8) skips from 4 to 8 and ends at 14, and d fits
// at 14, so the span is 16 with no tail padding.
TEST(TypeLayout, F16MembersPackAtTwoBytes) {
    TypeArena arena;
    StructMemberInput s[] = {{"a", arena.scalar(kF16), {}, {}, {}},
                             {"b", arena.scalar(kF16), {}, {}, {}},
                             {"c", arena.vector(3, kF16), {}, {}, {}},
                             {"d", arena.scalar(kF16), {}, {}, {}}};
    TypeHandle t = arena.structure("H", s);
    EXPECT_EQ(offsets(arena, t), (std::vector<std::uint32_t>{0, 2, 8, 14}));
    EXPECT_EQ(std::get<StructType>(arena.inner(t)).span, 16u);
}

// Asking twice for the same type returns one handle, while a different scalar, count, address
// space or struct name gives a new one; repeating structure("A", m) must not grow the arena.
TEST(TypeArena, InternsEachDistinctTypeOnce) {
    TypeArena arena;
    TypeHandle v1 = arena.vector(3, kF32);
    TypeHandle v2 = arena.vector(3, kF32);
    EXPECT_EQ(v1, v2);
    EXPECT_NE(arena.vector(3, kF32), arena.vector(3, kI32));
    EXPECT_NE(arena.array(v1, ArraySizeConstant{2}), arena.array(v1, ArraySizeConstant{3}));
    EXPECT_NE(arena.pointer(v1, AddressSpace::Function, AccessMode::ReadWrite),
              arena.pointer(v1, AddressSpace::Private, AccessMode::ReadWrite));
    StructMemberInput m[] = {{"x", v1, {}, {}, {}}};
    EXPECT_NE(arena.structure("A", m), arena.structure("B", m));
    std::size_t before = arena.size();
    arena.structure("A", m);
    EXPECT_EQ(arena.size(), before);
}

// concretize turns AbstractInt into i32 and AbstractFloat into f32, including vector and array
// elements. conversion_rank gives no value when no automatic conversion exists, 0 for the
// identity, and a smaller rank for a preferred target.
TEST(TypeArena, ConcretizeAndConversionRanks) {
    TypeArena arena;
    TypeHandle ai = arena.scalar(kAbstractInt);
    TypeHandle af_vec = arena.vector(3, kAbstractFloat);
    TypeHandle arr = arena.array(ai, ArraySizeConstant{2});
    EXPECT_EQ(arena.concretize(ai), arena.scalar(kI32));
    EXPECT_EQ(arena.concretize(af_vec), arena.vector(3, kF32));
    EXPECT_EQ(arena.concretize(arr), arena.array(arena.scalar(kI32), ArraySizeConstant{2}));
    EXPECT_TRUE(arena.is_abstract_type(arr));

    EXPECT_EQ(conversion_rank(arena, ai, ai), 0);
    EXPECT_TRUE(conversion_rank(arena, ai, arena.scalar(kU32)));
    EXPECT_TRUE(conversion_rank(arena, ai, arena.scalar(kF32)));
    EXPECT_TRUE(conversion_rank(arena, af_vec, arena.vector(3, kF16)));
    EXPECT_FALSE(conversion_rank(arena, arena.scalar(kAbstractFloat), arena.scalar(kI32)));
    EXPECT_FALSE(conversion_rank(arena, arena.scalar(kI32), arena.scalar(kF32)));
    EXPECT_FALSE(conversion_rank(arena, af_vec, arena.vector(2, kF32)));
    // i32 is preferred over f32 for an AbstractInt.
    EXPECT_LT(*conversion_rank(arena, ai, arena.scalar(kI32)), *conversion_rank(arena, ai, arena.scalar(kF32)));
}

}  // namespace
}  // namespace trovik::wgsl
