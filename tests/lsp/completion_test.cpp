/*
 * Tests completions() on an open document: which labels it offers, in what order, and with what
 * kind and detail. Module symbols come first (functions, entry points, structs, globals,
 * constants), then keywords, builtin functions and type names from the static tables. All of them
 * are filtered by the prefix before the cursor. A line holding only a '#' prefix gets directive
 * names instead.
 */
#include "lsp/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "feature_fixtures.h"

namespace trovik::lsp {
namespace {

using testing::ModuleBuilder;
using testing::open_document;

constexpr const char* kUri = "file:///w/a.wgsl";

std::vector<std::string> labels(const std::vector<CompletionItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.label);
    return out;
}

// Keywords, then builtin functions, then type names: the order the tables follow the module
// symbols in completions.
std::vector<std::string> all_table_labels() {
    std::vector<std::string> out;
    for (const auto k : WGSL_KEYWORDS) out.emplace_back(k);
    for (const auto& b : BUILTIN_FUNCTIONS) out.emplace_back(b.name);
    for (const auto t : WGSL_TYPE_NAMES) out.emplace_back(t);
    return out;
}

// A module with one item of every group that completion offers.
wgsl::Module sample_module() {
    // Items that completion skips are mixed in: a function and a global with no name, and an
    // override constant. None of them appears among the eleven module labels expected below.
    ModuleBuilder b;
    const auto f32 = b.f32();
    b.function("shade", {{"n", f32}, {"l", f32}});
    b.function("tick");
    // A parameter without a name shows as '_' in the detail 'fn(_)'.
    b.function("pack", {{"", f32}});
    b.function(std::nullopt);
    // Shares its name with the builtin max, so both are offered.
    b.function("max", {{"a", f32}});
    b.entry_point("vs", wgsl::ShaderStage::Vertex);
    b.entry_point("fs", wgsl::ShaderStage::Fragment);
    b.entry_point("cs", wgsl::ShaderStage::Compute);
    b.entry_point("ts", wgsl::ShaderStage::Task);
    b.structure("Light", {{"color", b.vec(3), 0}}, 16);
    b.global("light", wgsl::AddressSpace::Uniform, 0);
    b.global(std::nullopt, wgsl::AddressSpace::Private, 0);
    b.constant("N", f32);
    b.override_constant("scale", f32);
    return b.take();
}

// Each call opens text in a new workspace under kUri, so cases never see each other's documents.
std::vector<CompletionItem> complete_line(const std::string& text, std::uint32_t line, std::uint32_t character,
                                          bool with_module = false) {
    Workspace workspace{""};
    open_document(workspace, kUri, text, with_module ? std::optional(sample_module()) : std::nullopt);
    return completions(workspace, kUri, line, character);
}

TEST(CompletionTest, NothingOutsideTheDocument) {
    Workspace workspace{""};
    EXPECT_TRUE(completions(workspace, kUri, 0, 0).empty());  // not open
    EXPECT_TRUE(complete_line("", 0, 0).empty());
    EXPECT_TRUE(complete_line("fn\n", 1, 0).empty());  // the empty rest after a final "\n"
    EXPECT_TRUE(complete_line("fn\nx", 2, 0).empty());
}

TEST(CompletionTest, ModuleSymbolsThenTablesInOrder) {
    const auto items = complete_line("\n", 0, 0, true);
    // Module labels in the order sample_module adds them, without the unnamed items and the
    // override 'scale'.
    std::vector<std::string> expected = {"shade", "tick", "pack", "max", "vs", "fs", "cs", "ts", "Light", "light", "N"};
    const auto tables = all_table_labels();
    expected.insert(expected.end(), tables.begin(), tables.end());
    EXPECT_EQ(labels(items), expected);

    struct Expected {
        const char* label;
        CompletionItemKind kind;
        std::optional<std::string> detail;
    };
    const std::vector<Expected> details = {
        {"shade", CompletionItemKind::function, "fn(n, l)"},
        {"tick", CompletionItemKind::function, "fn()"},
        {"pack", CompletionItemKind::function, "fn(_)"},
        {"max", CompletionItemKind::function, "fn(a)"},
        {"vs", CompletionItemKind::function, "@Vertex fn"},
        {"fs", CompletionItemKind::function, "@Fragment fn"},
        {"cs", CompletionItemKind::function, "@Compute fn"},
        {"ts", CompletionItemKind::function, "@Task fn"},
        {"Light", CompletionItemKind::struct_, "struct"},
        {"light", CompletionItemKind::variable, std::nullopt},
        {"N", CompletionItemKind::constant, std::nullopt},
        {"fn", CompletionItemKind::keyword, std::nullopt},
        {"abs", CompletionItemKind::function, "abs(e: T) -> T"},
        {"f32", CompletionItemKind::type_parameter, std::nullopt},
    };
    for (const auto& want : details) {
        const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.label == want.label; });
        ASSERT_NE(it, items.end()) << want.label;
        EXPECT_EQ(it->kind, want.kind) << want.label;
        EXPECT_EQ(it->detail, want.detail) << want.label;
    }
}

TEST(CompletionTest, InternalNamesAreNotOffered) {
    // The front end's result types of frexp, modf and atomicCompareExchangeWeak
    // carry names no user can write.
    ModuleBuilder b;
    const auto f32 = b.f32();
    b.structure("__frexp_result_f32", {{"fract", f32, 0}, {"exp", f32, 4}}, 8);
    b.structure("__atomic_compare_exchange_result<i32>", {{"old_value", f32, 0}}, 8);
    b.structure("Light", {{"color", f32, 0}}, 4);
    Workspace workspace{""};
    open_document(workspace, kUri, "_\n", b.take());
    // The prefix '_' matches nothing: both internal structs are dropped, and no table entry starts
    // with '_'.
    EXPECT_TRUE(completions(workspace, kUri, 0, 1).empty());
    const auto all = labels(completions(workspace, kUri, 0, 0));
    EXPECT_EQ(all.front(), "Light");
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.find('_') == 0; }), 0);
}

TEST(CompletionTest, ModuleFunctionNamedLikeBuiltinComesFirst) {
    const auto items = complete_line("max", 0, 3, true);
    // The module's function comes before the builtin of the same name; the two differ only in
    // detail.
    ASSERT_EQ(labels(items), (std::vector<std::string>{"max", "max"}));
    EXPECT_EQ(items[0].detail, "fn(a)");
    EXPECT_EQ(items[1].detail, "max(a: T, b: T) -> T");
}

TEST(CompletionTest, NoModuleOffersTablesOnly) {
    // Without a module only the tables are offered, and the blank before the cursor leaves an
    // empty prefix.
    EXPECT_EQ(labels(complete_line("x = ", 0, 4)), all_table_labels());
}

struct DirectiveCase {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
};

class DirectiveCompletionTest : public ::testing::TestWithParam<DirectiveCase> {};

TEST_P(DirectiveCompletionTest, Labels) {
    const auto& c = GetParam();
    // The cursor sits at the end of the line, so everything on the line is the prefix.
    EXPECT_EQ(labels(complete_line(c.line, 0, static_cast<std::uint32_t>(c.line.size()), true)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectiveCompletionTest,
    ::testing::Values(
        DirectiveCase{"HashAlone", "  #  ",
                      {"#include", "#define", "#undef", "#ifdef", "#ifndef", "#if", "#elif", "#else", "#endif"}},
        DirectiveCase{"TrailingBlankTrimmed", "  #if ", {"#ifdef", "#ifndef", "#if"}},
        DirectiveCase{"E", "#e", {"#elif", "#else", "#endif"}},
        DirectiveCase{"CaseSensitive", "#IF", {}},
        DirectiveCase{"BlankIsPartOfPrefix", "# if", {}},
        DirectiveCase{"NoPragma", "#pragma", {}},
        DirectiveCase{"AnglePath", "#include <", {}},
        DirectiveCase{"QuotedPath", "#include \"", {}}),
    [](const auto& info) { return info.param.name; });

TEST(CompletionTest, DirectiveItemCarriesUsage) {
    const auto items = complete_line("#inc", 0, 4);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "#include");
    EXPECT_EQ(items[0].detail, "#include \"path\"");
    EXPECT_EQ(items[0].kind, CompletionItemKind::keyword);
}

TEST(CompletionTest, HashAtEndOfIdentifierLineIsNoDirective) {
    // 'abc #' is no directive line, so the full list comes back: the eleven module labels and
    // every table label.
    EXPECT_EQ(complete_line("abc #", 0, 5, true).size(), 11u + all_table_labels().size());
}

struct PrefixCase {
    const char* name;
    std::string line;
    std::uint32_t character;
    std::vector<std::string> expected;
};

class PrefixCompletionTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixCompletionTest, Labels) {
    const auto& c = GetParam();
    EXPECT_EQ(labels(complete_line(c.line, 0, c.character, true)), c.expected);
}

// Only text before the cursor is the prefix: 'textureS' before column 8 keeps textureSample and
// textureStore. Column 1000 is clamped to the line end, giving 'fo'.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixCompletionTest,
    ::testing::Values(
        PrefixCase{"Tex",
                   "let t = tex",
                   11,
                   {"textureSample", "textureLoad", "textureStore", "textureDimensions", "texture_1d", "texture_2d",
                    "texture_2d_array", "texture_3d", "texture_cube", "texture_cube_array", "texture_multisampled_2d",
                    "texture_depth_2d", "texture_depth_2d_array", "texture_depth_cube", "texture_depth_cube_array",
                    "texture_depth_multisampled_2d", "texture_storage_1d", "texture_storage_2d",
                    "texture_storage_2d_array", "texture_storage_3d"}},
        PrefixCase{"BytesAfterCursorIgnored", "textureSample(", 8, {"textureSample", "textureStore"}},
        PrefixCase{"Mat4", "mat4", 4, {"mat4x2", "mat4x3", "mat4x4"}},
        PrefixCase{"UpperCaseMat4", "Mat4", 4, {}},
        PrefixCase{"ClampedCursor", "fo", 1000, {"for"}},
        PrefixCase{"ModuleSymbols", "  sh", 4, {"shade"}},
        PrefixCase{"LightStructAndGlobal", "Li", 2, {"Light"}},
        // A cursor inside "é" stands at its start, so the prefix is "f".
        PrefixCase{"CursorInsideMultiByteChar", "f\xC3\xA9", 2, {"fs", "fn", "for", "false", "floor", "fma", "fract", "f32", "f16"}}),
    [](const auto& info) { return info.param.name; });

TEST(CompletionTest, AfterDotEverythingIsOffered) {
    // After '.' the prefix is empty, so all eleven module labels and every table entry are
    // offered.
    EXPECT_EQ(complete_line("a.", 0, 2, true).size(), 11u + all_table_labels().size());
}

}  // namespace
}  // namespace trovik::lsp
