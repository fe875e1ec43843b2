/*
 * Exercises the outline that document_symbols builds for a WGSL document, and the helpers under
 * it: struct_member_symbols, find_word_range and symbols_from_text. The outline helper turns each
 * DocumentSymbol into a comparable tuple and checks two rules on the way: range equals selection
 * range, and children, when present, are not empty. Modules built in memory by ModuleBuilder are
 * placed by the first whole-word occurrence of each name in the text. A document analysed from
 * disk is anchored at each declaration. A document with no module falls back to scanning text
 * lines.
 */
#include "lsp/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "feature_fixtures.h"
#include "lsp/workspace.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

using testing::ModuleBuilder;
using testing::open_document;
using wgsl::AddressSpace;
using wgsl::ShaderStage;

// Single URI for the in-memory tests; NotOpenGivesEmpty relies on nothing being opened under it in
// a fresh workspace.
constexpr const char* kUri = "file:///w/a.wgsl";

// The end column is exclusive: "main" spans columns 11 to 15, which covers its four bytes.
Range one_line(std::uint32_t line, std::uint32_t start, std::uint32_t end) { return {{line, start}, {line, end}}; }

// name, detail, kind, range (selectionRange must equal it), child count
using Outline = std::tuple<std::string, std::optional<std::string>, SymbolKind, Range, std::size_t>;

// Comparing tuples makes a failing EXPECT_EQ print every field. A children vector that is present
// must not be empty, so a struct with no placed field has to leave it absent, and its child count
// then reads 0.
std::vector<Outline> outline(const std::vector<DocumentSymbol>& symbols) {
    std::vector<Outline> out;
    for (const auto& s : symbols) {
        EXPECT_EQ(s.range, s.selection_range) << s.name;
        if (s.children) {
            EXPECT_FALSE(s.children->empty()) << s.name;
        }
        out.emplace_back(s.name, s.detail, s.kind, s.range, s.children ? s.children->size() : 0);
    }
    return out;
}

TEST(DocumentSymbolsTest, ModuleGroupsInOrderPlacedByWholeWord) {
    ModuleBuilder b;
    const auto f32 = b.f32();
    // The unnamed field and "absent", which is not in the text, are dropped, so Light expects two
    // children.
    b.structure("Light", {{"color", b.vec(3), 0}, {"intensity", f32, 12}, {"", f32, 16}, {"absent", f32, 20}}, 32);
    b.structure("Hidden", {{"x", f32, 0}}, 4);  // its name is not in the text
    b.structure("Bare", {{"zzz", f32, 0}}, 4);  // no field found: no children
    // The expected order is grouped rather than textual: entry points, then plain functions, each
    // in module order, then structs, globals and constants. The nameless function, "gone",
    // "Hidden" and the override "scale" produce no symbol.
    b.entry_point("main", ShaderStage::Vertex);
    b.entry_point("mesh_main", ShaderStage::Mesh);
    b.function("shade");
    b.function("helper");  // declared in an included file, used here
    b.function("gone");    // not in the text at all
    b.function(std::nullopt);
    b.global("count", AddressSpace::Private, f32);
    b.global("ubo", AddressSpace::Uniform, f32);
    b.global("buf", AddressSpace::Storage, f32);
    b.global("tex", AddressSpace::Handle, f32);
    b.global("wg", AddressSpace::WorkGroup, f32);
    b.constant("N", f32);
    b.override_constant("scale", f32);

    const std::string text =
        "// shade the account\n"                    // 0: 'shade' in a comment comes first
        "struct Light { color: vec3<f32>, intensity: f32 }\n"  // 1
        "struct Bare { q: f32 }\n"                  // 2
        "var<private> count: f32;\n"                // 3
        "var<uniform> ubo: f32; var<storage> buf: f32; var tex: f32; var<workgroup> wg: f32;\n"  // 4
        "const N = 1.0; override scale = 1.0;\n"    // 5
        "@vertex fn main() { helper(); }\n"         // 6
        "@mesh fn mesh_main() {}\n"                 // 7
        "fn shade() {}\n";                          // 8
    Workspace workspace{""};
    open_document(workspace, kUri, text, b.take());
    const auto symbols = document_symbols(workspace, kUri);

    // Globals take their detail from the address space: uniform, storage and handle name it, while
    // private and workgroup both give "var". "helper" sits at its call inside main because that is
    // its only whole-word occurrence.
    const std::vector<Outline> expected = {
        {"main", "@vertex fn", SymbolKind::function, one_line(6, 11, 15), 0},
        {"mesh_main", " fn", SymbolKind::function, one_line(7, 9, 18), 0},
        {"shade", "fn", SymbolKind::function, one_line(0, 3, 8), 0},
        {"helper", "fn", SymbolKind::function, one_line(6, 20, 26), 0},
        {"Light", "struct", SymbolKind::struct_, one_line(1, 7, 12), 2},
        {"Bare", "struct", SymbolKind::struct_, one_line(2, 7, 11), 0},
        {"count", "var", SymbolKind::variable, one_line(3, 13, 18), 0},  // not inside "account"
        {"ubo", "uniform", SymbolKind::variable, one_line(4, 13, 16), 0},
        {"buf", "storage", SymbolKind::variable, one_line(4, 36, 39), 0},
        {"tex", "handle", SymbolKind::variable, one_line(4, 50, 53), 0},
        {"wg", "var", SymbolKind::variable, one_line(4, 75, 77), 0},
        {"N", "const", SymbolKind::constant, one_line(5, 6, 7), 0},
    };
    EXPECT_EQ(outline(symbols), expected);

    // Index 4 is Light, the first struct after the four functions.
    const auto& fields = *symbols[4].children;
    EXPECT_EQ(outline(fields), (std::vector<Outline>{
                                   {"color", std::nullopt, SymbolKind::field, one_line(1, 15, 20), 0},
                                   {"intensity", std::nullopt, SymbolKind::field, one_line(1, 33, 42), 0},
                               }));
}

TEST(DocumentSymbolsTest, FieldsPlacedAtFirstOccurrenceAnywhere) {
    ModuleBuilder b;
    b.structure("Pair", {{"first", b.f32(), 0}}, 4);
    // The struct just added is the last entry in the module's types. "first" then lands at column
    // 3 of the comment, its first whole-word match, and not at the field declaration below it.
    const auto members = std::get<wgsl::StructType>(b.module().types.back().inner).members;
    EXPECT_EQ(outline(struct_member_symbols(members, "// first things first\nstruct Pair { first: f32 }")),
              (std::vector<Outline>{{"first", std::nullopt, SymbolKind::field, one_line(0, 3, 8), 0}}));
}

TEST(DocumentSymbolsTest, DeclarationsOfTheDocumentAnchoredAtTheirDeclaration) {
    testing::TempDir dir;
    dir.write("lib.wgsl", "fn helper() -> f32 { return 1.0; }\n");
    const std::string text =
        "#include \"lib.wgsl\"\n"                     // 0
        "// shade the light: position first\n"        // 1
        "struct VertexOut {\n"                        // 2
        "    @builtin(position) clip: vec4<f32>,\n"   // 3
        "}\n"                                         // 4
        "struct Light { position: vec3<f32> }\n"      // 5
        "#define HALF 0.5\n"                          // 6
        "const HALF_K = HALF; const shade_k = 2.0;\n"  // 7: an expanded line
        "fn shade() -> f32 { return helper(); }\n";   // 8
    const auto main = dir.write("main.wgsl", text);
    // Built from the canonical path, so workspace.analyses.at(uri) finds the analysis that
    // update_document made.
    const std::string uri = path_to_uri(std::filesystem::canonical(main));
    Workspace workspace{""};
    update_document(workspace, uri, text);
    // Without a module, the checks below would test the text fallback instead, so the test stops
    // here.
    ASSERT_TRUE(workspace.analyses.at(uri).module);

    const auto symbols = document_symbols(workspace, uri);
    // Unlike the in-memory case, shade sits at its declaration and not at its earlier mention in
    // the comment. Light's field position sits on its own struct line, although the word appears
    // in the comment and in VertexOut first. Columns on the expanded line follow the source text:
    // shade_k starts at 27, counted past the four letters of HALF.
    EXPECT_EQ(outline(symbols), (std::vector<Outline>{
                                    // declared in the included file: placed at its use
                                    {"helper", "fn", SymbolKind::function, one_line(8, 27, 33), 0},
                                    {"shade", "fn", SymbolKind::function, one_line(8, 3, 8), 0},
                                    {"VertexOut", "struct", SymbolKind::struct_, one_line(2, 7, 16), 1},
                                    {"Light", "struct", SymbolKind::struct_, one_line(5, 7, 12), 1},
                                    {"HALF_K", "const", SymbolKind::constant, one_line(7, 6, 12), 0},
                                    {"shade_k", "const", SymbolKind::constant, one_line(7, 27, 34), 0},
                                }));
    // An ASSERT, so the indexing into symbols below cannot run past the end.
    ASSERT_EQ(symbols.size(), 6u);
    EXPECT_EQ(outline(*symbols[2].children),
              (std::vector<Outline>{{"clip", std::nullopt, SymbolKind::field, one_line(3, 23, 27), 0}}));
    EXPECT_EQ(outline(*symbols[3].children),
              (std::vector<Outline>{{"position", std::nullopt, SymbolKind::field, one_line(5, 15, 23), 0}}));
}

TEST(DocumentSymbolsTest, NotOpenGivesEmpty) {
    Workspace workspace{""};
    EXPECT_TRUE(document_symbols(workspace, kUri).empty());
}

TEST(DocumentSymbolsTest, NoModuleFallsBackToText) {
    Workspace workspace{""};
    // open_document without a module leaves only the text to scan.
    open_document(workspace, kUri, "fn f() {\n}\n");
    EXPECT_EQ(outline(document_symbols(workspace, kUri)),
              (std::vector<Outline>{{"f", "fn", SymbolKind::function, one_line(0, 0, 1), 0}}));
    // With no analysis entry at all, the outline is still built from the open text.
    workspace.analyses.clear();  // open but never analysed
    EXPECT_EQ(document_symbols(workspace, kUri).size(), 1u);
}

struct FindWordCase {
    const char* name;
    std::string text;
    std::string word;
    std::optional<Range> expected;
};

class FindWordRangeTest : public ::testing::TestWithParam<FindWordCase> {};

TEST_P(FindWordRangeTest, Range) {
    // Columns are byte offsets, and a match must not touch an identifier byte on either side.
    EXPECT_EQ(find_word_range(GetParam().text, GetParam().word), GetParam().expected);
}

// In OverlappingRetry, the candidates at bytes 0 and 1 each touch another 'a' and are rejected,
// which leaves 4..6. In NonAsciiName, the first candidate follows 'x' and is skipped; the second
// starts at byte 5, after x, two bytes, y and a space. A CR ends a word, and each LF starts a new
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindWordRangeTest,
    ::testing::Values(
        FindWordCase{"SkipsInsideLongerWord", "account count", "count", one_line(0, 8, 13)},
        FindWordCase{"NextLine", "counts\n x count", "count", one_line(1, 3, 8)},
        FindWordCase{"OverlappingRetry", "aaa aa", "aa", one_line(0, 4, 6)},
        FindWordCase{"LineEndsWord", "x\r\nfoo\r\n", "foo", one_line(1, 0, 3)},
        FindWordCase{"NonAsciiNeighboursAreNotIdentifierBytes", "\xC3\xA9" "foo\xC3\xA9", "foo", one_line(0, 2, 5)},
        FindWordCase{"NonAsciiName", "x\xC3\xA9y \xC3\xA9y", "\xC3\xA9y", one_line(0, 5, 8)},
        FindWordCase{"CaseSensitive", "Foo", "foo", std::nullopt},
        FindWordCase{"Missing", "", "foo", std::nullopt},
        FindWordCase{"EmptyName", "foo", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct TextSymbolCase {
    const char* name;
    std::string text;
    std::vector<Outline> expected;
};

class SymbolsFromTextTest : public ::testing::TestWithParam<TextSymbolCase> {};

// Symbols from text have no children. Each range marks the first occurrence of the name in its
// line, which need not be a whole word.
TEST_P(SymbolsFromTextTest, Outline) { EXPECT_EQ(outline(symbols_from_text(GetParam().text)), GetParam().expected); }

// These cases fix which line shapes count. An attribute before fn, a tab after fn and a second
// space after struct all give nothing. Blanks around a fn name are trimmed, and a name without '('
// runs to the trimmed line end, inner space included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolsFromTextTest,
    ::testing::Values(
        // The first "f" of the line is the one in "fn".
        TextSymbolCase{"FirstOccurrenceNotWholeWord", "fn f() {", {{"f", "fn", SymbolKind::function, one_line(0, 0, 1), 0}}},
        TextSymbolCase{"AttributeLineIgnored", "@vertex fn main() {", {}},
        TextSymbolCase{"StructTwoSpaces", "struct  Pair {", {}},
        TextSymbolCase{"TabAfterFn", "fn\tf() {", {}},
        TextSymbolCase{"StructNoBlankBeforeBrace", "\nstruct Pair{", {{"Pair", "struct", SymbolKind::struct_, one_line(1, 7, 11), 0}}},
        TextSymbolCase{"FnNameTrimmed", "  fn  blend (a: f32)", {{"blend", "fn", SymbolKind::function, one_line(0, 6, 11), 0}}},
        TextSymbolCase{"FnWithoutParen", "fn   half done  ", {{"half done", "fn", SymbolKind::function, one_line(0, 5, 14), 0}}},
        TextSymbolCase{"EmptyName", "fn (x)\nstruct {", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trovik::lsp
