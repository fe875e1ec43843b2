// Lexing: blankspace, comments, identifiers, keywords and reserved words,
// punctuation and template-list delimiters, invalid input.

#include <gtest/gtest.h>

#include <string>

#include "wgsl/lexer.h"

namespace trovik::wgsl {
namespace {

// Token texts of `source` (without the end-of-file token); template-list
// delimiters print as "<T" and "T>".
std::string token_texts(std::string_view source) {
    // lex returns either tokens or an error; folding the error into the same string as "error: "
    // plus its message lets each case compare a success and a failure the same way.
    auto lexed = lex(source);
    if (!lexed) return "error: " + lexed.error().message;
    std::string out;
    for (const Token& t : lexed->tokens) {
        // The end-of-file token is left out, so an empty or blank source prints as an empty
        // string.
        if (t.kind == TokenKind::EndOfFile) break;
        if (!out.empty()) out += ' ';
        // A template-list delimiter has the same source text as a comparison '<' or '>', so it
        // gets a marker to show how the lexer classified it.
        if (t.kind == TokenKind::TemplateArgsStart) {
            out += "<T";
        } else if (t.kind == TokenKind::TemplateArgsEnd) {
            out += "T>";
        } else {
            // Every other token prints its half-open source slice [start, end), so a literal such
            // as "1.0f" prints exactly as written.
            out += source.substr(t.start, t.end - t.start);
        }
    }
    return out;
}

struct Case {
    const char* source;
    const char* tokens;
};

// Each case pairs a source with its expected token texts. "x<y>>1" shows a '>>' being split: its
// first '>' closes the list and the second stays a greater-than. "a<b || c>d" shows '||' leaving
// both as comparisons. "a<b->c" shows the '>' of '->' closing the list and leaving '-' behind.
TEST(Lexer, TemplateListDiscovery) {
    const Case cases[] = {
        {"a < b > c", "a <T b T> c"},
        {"a<b", "a < b"},
        {"array<vec3<f32>,4>", "array <T vec3 <T f32 T> , 4 T>"},
        {"array<vec4<f32>>", "array <T vec4 <T f32 T> T>"},
        {"x >> 1", "x >> 1"},
        {"x<y>>1", "x <T y T> > 1"},
        {"a<b || c>d", "a < b || c > d"},
        {"a<b && c>d", "a < b && c > d"},
        {"a<b<<c>", "a <T b << c T>"},
        {"a<b<=c>", "a <T b <= c T>"},
        {"a<(b>=c)>", "a <T ( b >= c ) T>"},
        {"a<b>=c", "a <T b T> = c"},
        {"A ( B < C, D > ( E ) )", "A ( B <T C , D T> ( E ) )"},
        {"array<i32,select(2,3,a>b)>", "array <T i32 , select ( 2 , 3 , a > b ) T>"},
        {"a[b<d]>()", "a [ b < d ] > ( )"},
        {"var<storage, read_write> x", "var <T storage , read_write T> x"},
        {"vec3<f32 = v", "vec3 < f32 = v"},
        {"a < b; c > d", "a < b ; c > d"},
        {"x <<= 1; y >>= 2", "x <<= 1 ; y >>= 2"},
        {"a == b != c <= d", "a == b != c <= d"},
        {"a < /* c */ b > c", "a <T b T> c"},
        {"a< <b>", "a <T < b T>"},
        {"fn f() -> vec4<f32>", "fn f ( ) -> vec4 <T f32 T>"},
        {"a<b->c", "a <T b - T> c"},
        {"f<a <= b, c>", "f <T a <= b , c T>"},
        {"f<(a) <= b, c>", "f < ( a ) <= b , c >"},  // this '<=' counts as '<' then an assignment
        {"a<b>>=c", "a <T b T> >= c"},
        {"x<y>=z", "x <T y T> = z"},
        {"1.0f<a>2", "1.0f < a > 2"},
        {"x--; y++; z -= 1; w+= 2; !a", "x -- ; y ++ ; z -= 1 ; w += 2 ; ! a"},
    };
    // Streaming the source into the expectation names the failing case in the output.
    for (const Case& c : cases) EXPECT_EQ(token_texts(c.source), c.tokens) << c.source;
}

// Blankspace includes the listed Unicode separators as well as \v and \f. Identifiers may use
// non-Latin scripts, and "_" lexes as its own token.
TEST(Lexer, BlankspaceCommentsAndIdentifiers) {
    const Case cases[] = {
        // U+0085, U+200E, U+200F, U+2028 and U+2029 separate tokens.
        {"a\u0085b\u200Ec\u200Fd\u2028e\u2029f\v\fg", "a b c d e f g"},
        {"a /* x /* nested */ y */ b", "a b"},
        {"a // to the end\nb", "a b"},
        {"a //\u2028b", "a b"},  // a line-ending comment stops at any line break
        {"Δέλτα réflexion Кызыл 朝焼け _x x_1 _0", "Δέλτα réflexion Кызыл 朝焼け _x x_1 _0"},
        {"𐰓𐰏𐰇 سلام", "𐰓𐰏𐰇 سلام"},
        {"_ = a", "_ = a"},
        {"a\u00B7b", "a\u00B7b"},  // U+00B7 continues but does not start
    };
    // Each mismatch is reported with its source.
    for (const Case& c : cases) EXPECT_EQ(token_texts(c.source), c.tokens) << c.source;
}

TEST(Lexer, CommentSpansAndKinds) {
    const std::string source = "/* a /* b */ c */ x // line\n/// doc\n/** d */ //// four\n/**/";
    auto lexed = lex(source);
    ASSERT_TRUE(lexed.has_value());
    std::vector<std::pair<CommentKind, std::string>> got;
    // Comment spans are byte offsets into the source, read back here as half-open slices.
    for (const Comment& c : lexed->comments) got.emplace_back(c.kind, source.substr(c.span.start, c.span.end - c.span.start));
    using K = CommentKind;
    const std::vector<std::pair<CommentKind, std::string>> expected = {
        {K::Block, "/* a /* b */ c */"}, {K::Line, "// line"}, {K::DocLine, "/// doc"},
        {K::DocBlock, "/** d */"},       {K::Line, "//// four"}, {K::Block, "/**/"}};
    EXPECT_EQ(got, expected);
}

// Only the first error's message is compared. A leading byte-order mark is rejected as U+FEFF, and
// malformed UTF-8 is reported even inside comments.
TEST(Lexer, InvalidInput) {
    const Case cases[] = {
        {"let static = 1;", "error: 'static' is a reserved word and cannot be used as a name"},
        {"NULL", "error: 'NULL' is a reserved word and cannot be used as a name"},
        {"a.set", "error: 'set' is a reserved word and cannot be used as a name"},
        {"__x", "error: identifier '__x' starts with '__', which is not allowed"},
        {"a ? b", "error: unexpected character '?'"},
        {"a $", "error: unexpected character '$'"},
        {"a \u00B7", "error: unexpected character U+00B7"},
        {"\xEF\xBB\xBF" "const", "error: unexpected character U+FEFF"},
        {"/* open /* nested */", "error: unterminated block comment: expected '*/', found end of file"},
        {"a \xFF", "error: invalid UTF-8 in source"},
        {"a \xC3", "error: invalid UTF-8 in source"},
        {"// \xC0\x80 overlong", "error: invalid UTF-8 in source"},
        {"/* \xED\xA0\x80 surrogate */", "error: invalid UTF-8 in source"},
        {"x\xF4\x90\x80\x80", "error: invalid UTF-8 in source"},
    };
    // Reserved words and a leading "__" are rejected as names, including after a '.' as in
    // "a.set".
    for (const Case& c : cases) EXPECT_EQ(token_texts(c.source), c.tokens) << c.source;

    // A null character anywhere, also inside comments.
    for (std::string source : {std::string("a \0 b", 5), std::string("// \0", 4), std::string("/* \0 */", 7)}) {
        // Each source is built with an explicit length so the embedded null stays in the string
        // instead of ending a C-string. The error is the same whether the null is in code, a line
        // comment or a block comment.
        EXPECT_EQ(token_texts(source), "error: null character in source");
    }
}

TEST(Lexer, ReservedWordErrorPointsAtTheWord) {
    // In "fn f() {\n  let  static = 3;\n}", "fn f() {" fills offsets 0 to 7, the newline is at 8,
    // two spaces and "let" fill 9 to 13, and two more spaces bring "static" to 16.
    auto lexed = lex("fn f() {\n  let  static = 3;\n}");
    ASSERT_FALSE(lexed.has_value());
    ASSERT_EQ(lexed.error().labels.size(), 1u);
    // The half-open span [16, 22) covers exactly the six bytes of "static" and nothing around it.
    EXPECT_EQ(lexed.error().labels[0].span, (Span{16, 22}));
}

}  // namespace
}  // namespace trovik::wgsl
