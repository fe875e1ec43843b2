// Debug texts of types and scalars.

#include <gtest/gtest.h>

#include "wgsl/module.h"
#include "wgsl/types.h"

namespace trovik::wgsl {
namespace {

// The 8 in Scalar{ScalarKind::Sint, 8} gives "i64", which shows the text is built from kind and
// width rather than looked up among the named constants. The abstract kinds print their names.
TEST(ModuleDebug, ScalarTexts) {
    EXPECT_EQ(debug_scalar(kI32), "i32");
    EXPECT_EQ(debug_scalar(kF16), "f16");
    EXPECT_EQ(debug_scalar(kBool), "bool");
    EXPECT_EQ(debug_scalar(kAbstractInt), "AbstractInt");
    EXPECT_EQ(debug_scalar(kAbstractFloat), "AbstractFloat");
    EXPECT_EQ(debug_scalar(Scalar{ScalarKind::Sint, 8}), "i64");
}

// Storage textures print their format and access. Depth and external textures print no sample
// type. A default TextureType prints "texture_2d<f32>". A struct prints its member list, not its
// name, and a runtime-sized array or buffer omits the count.
TEST(ModuleDebug, TypeInnerTexts) {
    TypeArena arena;
    TypeHandle u32 = arena.scalar(kU32);
    // A single member x of type u32; the three empty fields are left at their defaults.
    StructMemberInput members[] = {{"x", u32, {}, {}, {}}};
    TypeHandle named = arena.structure("Particle", members);
    TextureType storage{TextureDimension::D2Array, TextureClass::Storage, kF32, "rgba8unorm", AccessMode::Write};
    TextureType depth{TextureDimension::Cube, TextureClass::Depth, kF32, "", AccessMode::Read};
    TextureType ms{TextureDimension::D2, TextureClass::Multisampled, kI32, "", AccessMode::Read};
    struct Case {
        TypeHandle type;
        const char* text;
    } cases[] = {
        {arena.atomic(kI32), "atomic<i32>"},
        {arena.pointer(u32, AddressSpace::Storage, AccessMode::ReadWrite), "ptr<storage, u32, read_write>"},
        {arena.pointer(named, AddressSpace::Function, AccessMode::ReadWrite), "ptr<function, Particle, read_write>"},
        {arena.texture(TextureType{}), "texture_2d<f32>"},
        {arena.texture(storage), "texture_storage_2d_array<rgba8unorm, write>"},
        {arena.texture(depth), "texture_depth_cube"},
        {arena.texture(ms), "texture_multisampled_2d<i32>"},
        {arena.texture(TextureType{TextureDimension::D2, TextureClass::External, kF32, "", AccessMode::Read}),
         "texture_external"},
        {arena.sampler(false), "sampler"},
        {arena.sampler(true), "sampler_comparison"},
        {arena.vector(3, kAbstractFloat), "vec3<AbstractFloat>"},
        {arena.matrix(4, 3, kF16), "mat4x3<f16>"},
        {arena.array(named, ArraySizeConstant{4}), "array<Particle, 4>"},
        {arena.array(u32, ArraySizeRuntime{}), "array<u32>"},
        {named, "struct { x: u32 }"},
        {arena.buffer(ArraySizeConstant{64}), "buffer<64>"},
        {arena.buffer(ArraySizeRuntime{}), "buffer"},
    };
    // Every handle in cases was made before take(), so each one indexes the moved table.
    Module module;
    // take() hands the arena's types to the module, which debug_type_inner needs in order to
    // resolve handles nested inside a type, such as the struct in the pointer and array cases.
    module.types = arena.take();
    // Each case is looked up by its handle in module.types, and only the inner part is printed.
    for (const Case& c : cases) EXPECT_EQ(debug_type_inner(module, module.types[c.type].inner), c.text);
}

}  // namespace
}  // namespace trovik::wgsl
