// Hover and go to definition on the member of `base.member`, found through
// the resolved type of the base: two structs share the member name
// "position", and the one declared first must not win by name.

#include <gtest/gtest.h>

#include <string>

#include "lsp/hover.h"
#include "lsp/navigation.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

// Light puts position after a vec3 color, so under WGSL layout rules it sits at offset 16, while
// Camera's position is at offset 0; the expected hover texts depend on these offsets.
constexpr const char* kTypes =
    "struct Camera {\n"           // 0
    "    position: vec4<f32>,\n"  // 1
    "    fov: f32,\n"             // 2
    "}\n"                         // 3
    "struct Light {\n"            // 4
    "    color: vec3<f32>,\n"     // 5
    "    position: vec3<f32>,\n"  // 6
    "}\n";

// Covers every way of reaching a member: a global, a local copy, nested members, an array element,
// a parameter, a pointer and a dereferenced pointer. The cases pick each one by line and
// occurrence.
constexpr const char* kMain =
    "#include \"types.wgsl\"\n"                                                            // 0
    "struct Scene { camera: Camera, light: Light, lights: array<Light, 2> }\n"             // 1
    "@group(0) @binding(0) var<uniform> light: Light;\n"                                   // 2
    "@group(0) @binding(1) var<uniform> scene: Scene;\n"                                   // 3
    "fn at(p: ptr<function, Light>) -> vec3<f32> { return (*p).position + p.position; }\n"  // 4
    "fn f(cam: Camera) -> vec3<f32> {\n"                                                   // 5
    "    let l = light;\n"                                                                 // 6
    "    let a = light.position + l.position + scene.light.position;\n"                    // 7
    "    return a + scene.lights[1].position + cam.position.xyz + scene.camera.position.xyz;\n"  // 8
    "}\n";

constexpr const char* kLightPosition = "```wgsl\nposition: vec3<f32>\n```\n\nfield of `struct Light` (offset 16)";
constexpr const char* kCameraPosition = "```wgsl\nposition: vec4<f32>\n```\n\nfield of `struct Camera` (offset 0)";

class MemberAccessTest : public ::testing::Test {
protected:
    // Writes both files to a temporary folder but opens only main.wgsl, so types.wgsl is reached
    // only through the #include.
    void SetUp() override {
        types_ = dir_.write("types.wgsl", kTypes);
        // Canonicalised before conversion, as the expected types.wgsl URI below is, so that both
        // URIs spell the folder the same way.
        uri_ = path_to_uri(std::filesystem::canonical(dir_.write("main.wgsl", kMain)));
        update_document(workspace_, uri_, kMain);
        ASSERT_TRUE(workspace_.analyses.at(uri_).module) << "the sample did not parse";
    }

    // The column of the `occurrence`-th "position" (counted from 0) on `line`.
    static std::uint32_t column_of(std::uint32_t line, std::string_view word, int occurrence) {
        std::string_view text = kMain;
        // Drops one line and its newline per step, then cuts the text at the next newline so that
        // a match on a later line is never found. Each further occurrence is searched from one
        // byte past the previous hit.
        for (std::uint32_t i = 0; i < line; ++i) text.remove_prefix(text.find('\n') + 1);
        text = text.substr(0, text.find('\n'));
        std::size_t at = text.find(word);
        for (int i = 0; i < occurrence; ++i) at = text.find(word, at + 1);
        return static_cast<std::uint32_t>(at);
    }

    testing::TempDir dir_;
    std::filesystem::path types_;
    Workspace workspace_{""};
    std::string uri_;
};

TEST_F(MemberAccessTest, HoverAndDefinitionFollowTheBaseType) {
    struct Case {
        const char* name;
        std::uint32_t line;
        const char* word;
        int occurrence;
        const char* hover;
        bool in_types_file;    // where the member is declared
        Range declaration;
    };
    const Range light_position{{6, 4}, {6, 12}};
    const Range camera_position{{1, 4}, {1, 12}};
    const Case cases[] = {
        {"global", 7, "position", 0, kLightPosition, true, light_position},
        {"local", 7, "position", 1, kLightPosition, true, light_position},
        {"nested member", 7, "position", 2, kLightPosition, true, light_position},
        {"array element", 8, "position", 0, kLightPosition, true, light_position},
        {"parameter", 8, "position", 1, kCameraPosition, true, camera_position},
        {"through a member", 8, "position", 2, kCameraPosition, true, camera_position},
        {"dereferenced pointer", 4, "position", 0, kLightPosition, true, light_position},
        {"pointer", 4, "position", 1, kLightPosition, true, light_position},
        {"member of a struct of the document", 7, "light", 1,
         "```wgsl\nlight: Light\n```\n\nfield of `struct Scene` (offset 32)", false, {{1, 31}, {1, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t column = column_of(c.line, c.word, c.occurrence);
        // Hover is asked one column inside the word and definition at its first byte, so both
        // cursor placements are exercised.
        const auto hover = compute_hover(workspace_, uri_, c.line, column + 1);
        ASSERT_TRUE(hover);
        EXPECT_EQ(hover->contents.value, c.hover);

        const auto definition = goto_definition(workspace_, uri_, c.line, column);
        ASSERT_TRUE(definition);
        EXPECT_EQ(definition->uri.str(), c.in_types_file ? path_to_uri(std::filesystem::canonical(types_)) : uri_);
        EXPECT_EQ(definition->range, c.declaration);
    }
}

TEST_F(MemberAccessTest, OtherWordsStillGoByName) {
    // A swizzle is no struct member; the name search finds nothing for it.
    EXPECT_FALSE(compute_hover(workspace_, uri_, 8, column_of(8, "xyz", 0)));
    // A member word outside any access (its declaration in the document)
    // falls back to the name search.
    const auto hover = compute_hover(workspace_, uri_, 1, column_of(1, "camera", 0));
    ASSERT_TRUE(hover);
    // Although found by name, the Scene field is still described with its layout offset, which is
    // 0 because it is the first member.
    EXPECT_EQ(hover->contents.value, "```wgsl\ncamera: Camera\n```\n\nfield of `struct Scene` (offset 0)");
}

}  // namespace
}  // namespace trovik::lsp
