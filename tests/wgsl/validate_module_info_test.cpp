// What validation records for a valid module: the globals each entry point
// uses (also through the functions it calls, and only those) and the type of
// every expression.

#include <gtest/gtest.h>

#include "wgsl/front_end.h"
#include "wgsl/module_detail.h"

namespace trovik::wgsl {
namespace {

TEST(ValidateModuleInfo, UsedGlobalsFollowCallsPerEntryPoint) {
    const char* source = R"(
@group(0) @binding(0) var<storage, read> a: array<f32>;
@group(0) @binding(1) var<storage, read_write> b: array<f32>;
var<private> unused: f32;
var<workgroup> c: f32;
fn read_a(i: u32) -> f32 { return a[i]; }
@compute @workgroup_size(1) fn first(@builtin(global_invocation_id) g: vec3u) { b[g.x] = read_a(g.x); }
@compute @workgroup_size(1) fn second() { c = 1.0; }
)";
    auto module = parse(source);
    ASSERT_TRUE(module.has_value()) << module.error().message;
    auto info = validate(*module);
    ASSERT_TRUE(info.has_value()) << info.error().message;
    ASSERT_EQ(info->entry_points.size(), 2u);
    EXPECT_EQ(info->entry_points[0].used_globals, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(info->entry_points[1].used_globals, (std::vector<std::uint32_t>{3}));
}

}  // namespace
}  // namespace trovik::wgsl
