/*
 * Turns WGSL source into tokens held in a sliding window. A reader calls refill to drop the tokens
 * it has consumed and lex more. Only tokens before the oldest '<' still waiting for its '>' are
 * settled, because closing a template list rewrites that '<' into TemplateArgsStart. step
 * dispatches on the first character to the punctuation, comment, word and number scanners; each
 * one pushes a token or records a comment and advances pos_. The first error is stored and ends
 * lexing with an EndOfFile token, just as the end of the text does. lex runs the window to the end
 * without dropping anything and copies out every token.
 */
#include "wgsl/lexer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "wgsl/keywords.h"
#include "wgsl/unicode_xid.h"
#include "wgsl/utf8.h"

namespace trovik::wgsl {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// These lookup tables serve the per-character tests in the hot loops. Entries for bytes 128 to 255
// stay false, so non-ASCII characters always fall through to the decoding path.
struct AsciiClassTable {
    bool ident_continue[256] = {};
    bool space[256] = {};
    constexpr AsciiClassTable() {
        for (int c = 0; c < 128; ++c) {
            ident_continue[c] =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            space[c] = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        }
    }
};
constexpr AsciiClassTable kAscii;

bool is_ascii_ident_continue(char c) { return kAscii.ident_continue[static_cast<unsigned char>(c)]; }
bool is_ascii_space(char c) { return kAscii.space[static_cast<unsigned char>(c)]; }

// Non-ASCII blankspace: U+0085, U+200E, U+200F, U+2028, U+2029.
bool is_unicode_blankspace(char32_t c) {
    return c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}
// Non-ASCII line breaks: U+0085, U+2028, U+2029.
bool is_unicode_line_break(char32_t c) { return c == 0x85 || c == 0x2028 || c == 0x2029; }

ParseError make_error(std::string message, std::uint32_t start, std::uint32_t end, std::string label) {
    ParseError e;
    e.message = std::move(message);
    e.labels.push_back(Label{Span{start, end}, std::move(label)});
    return e;
}

}  // namespace

// The buffer starts at half the text's length, capped at two stretches, plus 64 slots. For
// example, a 100-byte text gets 100 / 2 + 64 = 114 slots, unless two stretches are fewer than 50.
// A text of 4 GiB or more cannot be addressed with 32-bit offsets, so the lexer fails at once and
// finish marks it done before any reading.
Lexer::Lexer(std::string_view source, const ParseOptions& options, std::vector<Comment>& comments)
    : src_(source), options_(options), comments_(comments) {
    // A short text's tokens, or two stretches: the one being read and the
    // next.
    buf_.resize(std::min<std::size_t>(source.size() / 2, 2 * kStretch) + 64);
    if (source.size() >= std::numeric_limits<std::uint32_t>::max()) {
        error_ = make_error("source is too large (4 GiB or more)", 0, 0, "source too large");
        failed_ = true;
        finish();
    }
}

// Removes tokens the reader has consumed, shifts the rest to the front and advances base_, so
// global token indices stay the same. When every token is dropped, the last one is kept in
// last_dropped_ so that after_word and finish can still see the token before the window.
void Lexer::drop_front(std::size_t count) {
    if (count == 0) return;
    if (count == count_) last_dropped_ = buf_[count_ - 1];
    std::copy(buf_.begin() + static_cast<std::ptrdiff_t>(count), buf_.begin() + static_cast<std::ptrdiff_t>(count_),
              buf_.begin());
    count_ -= count;
    base_ += count;
    settled_ -= count;
}

// Doubling and adding 64 keeps growth geometric even when the buffer starts small.
void Lexer::grow() { buf_.resize(2 * buf_.size() + 64); }

// Drops `drop` tokens, then lexes whole stretches until at least `need` tokens are settled. It
// stops early at the end of the text or on an error, so callers check both the returned flag and
// how many tokens are actually available.
bool Lexer::refill(std::size_t drop, std::size_t need) {
    drop_front(drop);
    while (!done_ && settled_ < need) {
        lex_until(std::max(need, count_ + kStretch));
        update_settled();
    }
    return !failed_;
}

// Runs the lexer to the end of the text without keeping tokens. Each round drops whatever is
// settled, so comments and errors past the reader's position are still collected.
void Lexer::drain() {
    while (!done_) {
        drop_front(settled_);
        lex_until(count_ + kStretch);
        update_settled();
    }
}

// oldest_waiting is a global token index, so base_ is subtracted from it to get a buffer position.
void Lexer::update_settled() {
    // Only a '<' still waiting for its '>' can change; the tokens before
    // the oldest such one are final.
    settled_ = done_ || !templates_.waiting() ? count_ : templates_.oldest_waiting() - base_;
}

// Lexes until the buffer holds `size` tokens. ASCII blanks are skipped in a tight loop before each
// step, which handles only one token, comment or blank. Reaching the end of the text or hitting an
// error finishes the window.
void Lexer::lex_until(std::size_t size) {
    const std::uint32_t n = static_cast<std::uint32_t>(src_.size());
    const char* data = src_.data();
    while (count_ < size) {
        std::uint32_t p = pos_;
        while (p < n && is_ascii_space(data[p])) ++p;
        pos_ = p;
        if (p == n) break;
        if (!step()) {
            failed_ = true;
            break;
        }
    }
    if (pos_ == n || failed_) finish();
}

// The end of the text, or an error: the window ends here.
void Lexer::finish() {
    // With an empty buffer, the previous token is the one last dropped. last_token_end_ is set to
    // 0 when that token is itself EndOfFile.
    const Token& last = count_ == 0 ? last_dropped_ : buf_[count_ - 1];
    last_token_end_ = last.kind == TokenKind::EndOfFile ? 0 : last.end;
    // The EndOfFile token is empty and sits at the end of the text. Its offset is clamped to the
    // 32-bit range for a text too large to lex.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(src_.size(), std::numeric_limits<std::uint32_t>::max()));
    push(TokenKind::EndOfFile, n, n);
    done_ = true;
    settled_ = count_;
}

bool Lexer::fail(std::string message, std::uint32_t start, std::uint32_t end, std::string label) {
    error_ = make_error(std::move(message), start, end, std::move(label));
    return false;
}

// Decodes the non-ASCII character at `i`; reports invalid UTF-8.
bool Lexer::decode(std::uint32_t i, DecodedChar& out) {
    out = decode_utf8(src_, i);
    // decode_utf8 reports a length of 0 for an invalid sequence, and the error then covers only
    // its first byte.
    if (out.length == 0) return fail("invalid UTF-8 in source", i, i + 1, "not valid UTF-8");
    return true;
}

// Lexes one token, comment or run of blankspace.
inline bool Lexer::step() {
    const char c = src_[pos_];
    const std::uint32_t start = pos_;
    switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        ++pos_;
        return true;
    // A NUL byte is rejected anywhere in the text; the comment scanners reject it too.
    case '\0':
        return fail("null character in source", start, start + 1, "null character");
    case '/':
        if (at(pos_ + 1) == '/') return line_comment();
        if (at(pos_ + 1) == '*') return block_comment();
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::SlashEqual);
        return punct(TokenKind::Slash, 1);
    case '&':
        if (at(pos_ + 1) == '&') {
            // '&&' and '||' are reported to the template tracker, because WGSL's template-list
            // discovery treats them as ending the pending '<' candidates at the current nesting
            // depth.
            templates_.logical_operator();
            return punct(TokenKind::AndAnd, 2);
        }
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::AndEqual);
        return punct(TokenKind::And, 1);
    case '|':
        if (at(pos_ + 1) == '|') {
            templates_.logical_operator();
            return punct(TokenKind::OrOr, 2);
        }
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::OrEqual);
        return punct(TokenKind::Or, 1);
    case '^':
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::XorEqual);
        return punct(TokenKind::Xor, 1);
    case '+':
        if (at(pos_ + 1) == '+') return punct(TokenKind::PlusPlus, 2);
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::PlusEqual);
        return punct(TokenKind::Plus, 1);
    case '-':
        if (at(pos_ + 1) == '-') return punct(TokenKind::MinusMinus, 2);
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::MinusEqual);
        // In `->` the '>' may still close a template list.
        if (at(pos_ + 1) == '>' && !templates_.would_close()) return punct(TokenKind::Arrow, 2);
        return punct(TokenKind::Minus, 1);
    case '*':
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::StarEqual);
        return punct(TokenKind::Star, 1);
    case '%':
        if (at(pos_ + 1) == '=') return assign_op(TokenKind::PercentEqual);
        return punct(TokenKind::Percent, 1);
    case '<': return less_than();
    case '>': return greater_than();
    case '=':
        if (at(pos_ + 1) == '=') return punct(TokenKind::EqualEqual, 2);
        return assign_op(TokenKind::Equal, 1);
    case '!':
        if (at(pos_ + 1) == '=') return punct(TokenKind::NotEqual, 2);
        return punct(TokenKind::Bang, 1);
    case '@': return punct(TokenKind::At, 1);
    case '[':
        // Opening and closing brackets and parentheses are reported so that the tracker can pair
        // '<' with '>' only at the same bracket depth, as WGSL's template-list discovery requires.
        templates_.open_bracket();
        return punct(TokenKind::BracketLeft, 1);
    case '(':
        templates_.open_bracket();
        return punct(TokenKind::ParenLeft, 1);
    case ']':
        templates_.close_bracket();
        return punct(TokenKind::BracketRight, 1);
    case ')':
        templates_.close_bracket();
        return punct(TokenKind::ParenRight, 1);
    case '{':
        // '{', ':' and ';', like '=' and the compound assignments, cannot occur inside a template
        // list, so every waiting '<' stops being a candidate.
        templates_.clear();
        return punct(TokenKind::BraceLeft, 1);
    case ':':
        templates_.clear();
        return punct(TokenKind::Colon, 1);
    case ';':
        templates_.clear();
        return punct(TokenKind::Semicolon, 1);
    case '}': return punct(TokenKind::BraceRight, 1);
    case ',': return punct(TokenKind::Comma, 1);
    case '~': return punct(TokenKind::Tilde, 1);
    case '.':
        // A '.' followed by a digit starts a literal such as `.5`.
        if (is_digit(at(pos_ + 1))) return number();
        return punct(TokenKind::Period, 1);
    default:
        break;
    }
    if (is_digit(c)) return number();
    if (is_ascii_ident_start(c)) return word();
    // A non-ASCII byte is decoded so that Unicode blankspace and identifier starts can be told
    // apart from characters that no token can start with.
    if (static_cast<unsigned char>(c) >= 0x80) {
        DecodedChar d;
        if (!decode(pos_, d)) return false;
        if (is_unicode_blankspace(d.code_point)) {
            pos_ += d.length;
            return true;
        }
        if (is_xid_start(d.code_point)) return word();
        return fail(fmt::format("unexpected character U+{:04X}", static_cast<std::uint32_t>(d.code_point)),
                    start, start + d.length, "no token starts with this character");
    }
    return fail(fmt::format("unexpected character '{}'", c), start, start + 1,
                "no token starts with this character");
}

// '=' and the compound assignments: no template list spans them.
inline bool Lexer::assign_op(TokenKind kind, std::uint32_t length) {
    templates_.clear();
    return punct(kind, length);
}

bool Lexer::after_word() const {
    // Falls back to the last dropped token, so a '<' at the start of a fresh window still sees the
    // word before it.
    const TokenKind k = count_ == 0 ? last_dropped_.kind : buf_[count_ - 1].kind;
    return k == TokenKind::Ident || is_keyword(k);
}

inline bool Lexer::less_than() {
    const char next = at(pos_ + 1);
    // '<<' and '<<=' never start a template list.
    if (next == '<') {
        if (at(pos_ + 2) == '=') return assign_op(TokenKind::ShiftLeftEqual, 3);
        return punct(TokenKind::ShiftLeft, 2);
    }
    if (next == '=') {
        // After a word `<=` is a comparison; elsewhere the '<' is an
        // operator and the '=' counts as an assignment.
        if (!after_word()) templates_.clear();
        return punct(TokenKind::LessEqual, 2);
    }
    // Only a '<' right after an identifier or keyword can open a template list. Its candidate
    // index is base_ + count_, the global index the Less token is about to receive.
    if (after_word()) templates_.candidate(base_ + count_);
    return punct(TokenKind::Less, 1);
}

inline bool Lexer::greater_than() {
    std::size_t start = 0;
    // close returns the global index of the matching '<', and that token is rewritten in place to
    // TemplateArgsStart. This rewrite is why tokens from the oldest waiting '<' onward are not yet
    // settled.
    if (templates_.close(start)) {
        buf_[start - base_].kind = TokenKind::TemplateArgsStart;
        return punct(TokenKind::TemplateArgsEnd, 1);
    }
    // Not a template-list end, so neither is a '>' right after it.
    if (at(pos_ + 1) == '>') {
        if (at(pos_ + 2) == '=') return assign_op(TokenKind::ShiftRightEqual, 3);
        return punct(TokenKind::ShiftRight, 2);
    }
    if (at(pos_ + 1) == '=') return punct(TokenKind::GreaterEqual, 2);
    return punct(TokenKind::Greater, 1);
}

// Scans up to the first line break, ASCII or Unicode, which stays outside the span. Only `///` on
// its own or followed by a character other than '/' counts as documentation: `///` alone (3 bytes)
// is DocLine, while `////` is a plain Line.
inline bool Lexer::line_comment() {
    const std::uint32_t start = pos_;
    const std::uint32_t n = static_cast<std::uint32_t>(src_.size());
    pos_ += 2;
    while (pos_ < n) {
        const char c = src_[pos_];
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r') break;
        if (c == '\0') return fail("null character in source", pos_, pos_ + 1, "null character");
        if (static_cast<unsigned char>(c) >= 0x80) {
            DecodedChar d;
            if (!decode(pos_, d)) return false;
            if (is_unicode_line_break(d.code_point)) break;
            pos_ += d.length;
        } else {
            ++pos_;
        }
    }
    CommentKind kind = CommentKind::Line;
    if (options_.parse_doc_comments && pos_ - start >= 3 && src_[start + 2] == '/' &&
        (pos_ - start == 3 || src_[start + 3] != '/')) {
        kind = CommentKind::DocLine;
    }
    comments_.push_back(Comment{kind, Span{start, pos_}});
    return true;
}

bool Lexer::block_comment() {
    const std::uint32_t start = pos_;
    const std::uint32_t n = static_cast<std::uint32_t>(src_.size());
    std::uint32_t depth = 1;
    pos_ += 2;
    while (pos_ < n) {
        const char c = src_[pos_];
        if (c == '*' && at(pos_ + 1) == '/') {
            pos_ += 2;
            if (--depth == 0) break;
        } else if (c == '/' && at(pos_ + 1) == '*') {
            pos_ += 2;
            ++depth;
        } else if (c == '\0') {
            return fail("null character in source", pos_, pos_ + 1, "null character");
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            DecodedChar d;
            if (!decode(pos_, d)) return false;
            pos_ += d.length;
        } else {
            ++pos_;
        }
    }
    if (depth != 0) {
        return fail("unterminated block comment: expected '*/', found end of file", start, start + 2,
                    "this comment is never closed");
    }
    CommentKind kind = CommentKind::Block;
    // `/** ... */` documents; `/**/` and `/***...` do not.
    if (options_.parse_doc_comments && pos_ - start >= 5 && src_[start + 2] == '*' && src_[start + 3] != '*' &&
        src_[start + 3] != '/') {
        kind = CommentKind::DocBlock;
    }
    comments_.push_back(Comment{kind, Span{start, pos_}});
    return true;
}

// Advances past identifier-continue characters from `pos_`.
bool Lexer::skip_ident_continue() {
    // The first loop cheaply covers the usual all-ASCII tail. The second handles mixed text,
    // decoding each non-ASCII character and stopping at the first one that is not XID_Continue.
    const std::uint32_t n = static_cast<std::uint32_t>(src_.size());
    const char* data = src_.data();
    std::uint32_t p = pos_;  // a local: stores through `data` cannot alias it
    while (p < n && is_ascii_ident_continue(data[p])) ++p;
    pos_ = p;
    while (pos_ < n) {
        const char c = src_[pos_];
        if (is_ascii_ident_continue(c)) {
            ++pos_;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) break;
        DecodedChar d;
        if (!decode(pos_, d)) return false;
        if (!is_xid_continue(d.code_point)) break;
        pos_ += d.length;
    }
    return true;
}

bool Lexer::word() {
    const std::uint32_t start = pos_;
    const char* data = src_.data();
    if (static_cast<unsigned char>(data[pos_]) < 0x80) {
        std::uint32_t p = pos_ + 1;
        const std::uint32_t n = static_cast<std::uint32_t>(src_.size());
        while (p < n && is_ascii_ident_continue(data[p])) ++p;
        pos_ = p;
        // Non-ASCII characters may continue the word.
        if (p < n && static_cast<unsigned char>(data[p]) >= 0x80 && !skip_ident_continue()) return false;
    } else {
        pos_ += decode_utf8(src_, pos_).length;  // validated by the caller
        if (!skip_ident_continue()) return false;
    }
    const std::string_view text(data + start, pos_ - start);
    // A one-character word is not looked up, since find rejects words shorter than 2. A lone '_'
    // gets its own token kind.
    if (text.size() == 1) {
        push(text[0] == '_' ? TokenKind::Underscore : TokenKind::Ident, start, pos_);
        return true;
    }
    TokenKind keyword = TokenKind::Ident;
    const WordClass word_class = classify_word(text, keyword);
    if (word_class == WordClass::Keyword) {
        push(keyword, start, pos_);
        return true;
    }
    if (word_class == WordClass::Reserved) {
        return fail(fmt::format("'{}' is a reserved word and cannot be used as a name", text), start, pos_,
                    "reserved word");
    }
    // Reaching this point means the word has at least two characters, so text[1] exists; names
    // starting with '__' are rejected.
    if (text[0] == '_' && text[1] == '_') {
        return fail(fmt::format("identifier '{}' starts with '__', which is not allowed", text), start, pos_,
                    "identifiers must not start with '__'");
    }
    push(TokenKind::Ident, start, pos_);
    return true;
}

std::uint32_t Lexer::skip_digits(std::uint32_t i) const {
    while (is_digit(at(i))) ++i;
    return i;
}

std::uint32_t Lexer::skip_hex_digits(std::uint32_t i) const {
    while (is_hex_digit(at(i))) ++i;
    return i;
}

// A numeric literal, by longest match of the literal forms. A literal
// directly followed by identifier characters ("0755", "2.5e", "1x") is
// malformed.
bool Lexer::number() {
    const std::uint32_t start = pos_;
    std::uint32_t i = pos_;
    bool is_float = false;
    std::uint8_t flags = 0;
    // Hex digits may sit before or after the '.', but there must be some, so `0x` or `0x.` alone
    // is malformed from the prefix on. The 'f' and 'h' suffixes are taken only after a 'p'
    // exponent, because 'f' would otherwise be read as a hex digit: `0x1p4f` is a float with
    // suffix f, while `0x1f` is the integer 31.
    if (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
        flags |= kLiteralHex;
        i += 2;
        const std::uint32_t int_end = skip_hex_digits(i);
        bool digits = int_end > i;
        i = int_end;
        if (at(i) == '.') {
            const std::uint32_t frac_end = skip_hex_digits(i + 1);
            if (digits || frac_end > i + 1) {
                digits = true;
                is_float = true;
                i = frac_end;
            }
        }
        if (!digits) return malformed_number(start, start + 2);
        if ((at(i) == 'p' || at(i) == 'P')) {
            std::uint32_t e = i + 1;
            if (at(e) == '+' || at(e) == '-') ++e;
            const std::uint32_t e_end = skip_digits(e);
            if (e_end > e) {
                is_float = true;
                i = e_end;
                if (at(i) == 'f') { flags |= kLiteralSuffixF; ++i; }
                else if (at(i) == 'h') { flags |= kLiteralSuffixH; ++i; }
            }
        }
        // 'i' and 'u' suffixes apply only to hex integers, so `0xFu` is an unsigned literal.
        if (!is_float) {
            if (at(i) == 'i') { flags |= kLiteralSuffixI; ++i; }
            else if (at(i) == 'u') { flags |= kLiteralSuffixU; ++i; }
        }
    } else {
        // `1.`, `.5` and `1.5` are all floats. An 'e' exponent needs at least one digit, so in
        // `2.5e` the 'e' is left behind and later found glued to the literal.
        const std::uint32_t int_end = skip_digits(i);
        const bool int_digits = int_end > i;
        i = int_end;
        if (at(i) == '.') {
            const std::uint32_t frac_end = skip_digits(i + 1);
            if (int_digits || frac_end > i + 1) {
                is_float = true;
                i = frac_end;
            }
        }
        if (at(i) == 'e' || at(i) == 'E') {
            std::uint32_t e = i + 1;
            if (at(e) == '+' || at(e) == '-') ++e;
            const std::uint32_t e_end = skip_digits(e);
            if (e_end > e) {
                is_float = true;
                i = e_end;
            }
        }
        if (!is_float && int_end - start > 1 && src_[start] == '0') {
            // `01.5` and `01e2` are floats, but an integer has no leading zero.
            pos_ = int_end;
            if (!skip_ident_continue()) return false;
            return fail(fmt::format("invalid numeric literal '{}': integers must not have leading zeros",
                                    src_.substr(start, pos_ - start)),
                        start, pos_, "leading zero");
        }
        // An 'f' or 'h' suffix turns an integer-looking literal into a float, e.g. `1f`. 'i' and
        // 'u' are taken only on integers, so `1.5u` ends at the '5' and the 'u' is found glued.
        if (at(i) == 'f') { flags |= kLiteralSuffixF; is_float = true; ++i; }
        else if (at(i) == 'h') { flags |= kLiteralSuffixH; is_float = true; ++i; }
        else if (!is_float && at(i) == 'i') { flags |= kLiteralSuffixI; ++i; }
        else if (!is_float && at(i) == 'u') { flags |= kLiteralSuffixU; ++i; }
    }
    pos_ = i;
    // Identifier characters glued to the literal make it malformed.
    const char next = at(pos_);
    bool glued = is_ascii_ident_continue(next);
    if (!glued && static_cast<unsigned char>(next) >= 0x80) {
        DecodedChar d;
        if (!decode(pos_, d)) return false;
        glued = is_xid_continue(d.code_point);
    }
    // The error covers the literal plus every glued identifier character, e.g. `1x` is reported as
    // one 2-byte span.
    if (glued) return malformed_number(start, pos_);
    push(is_float ? TokenKind::FloatLiteral : TokenKind::IntLiteral, start, pos_, flags);
    return true;
}

// Extends the span over the identifier characters from `from` onward, so the message quotes the
// whole malformed word.
bool Lexer::malformed_number(std::uint32_t start, std::uint32_t from) {
    pos_ = from;
    if (!skip_ident_continue()) return false;
    return fail(fmt::format("invalid numeric literal '{}'", src_.substr(start, pos_ - start)), start, pos_,
                "not a valid number");
}

// Lexes the whole text: each refill asks for one token more than is held and never drops any, so
// all tokens stay in the buffer. The failed() check after the loop catches an error set in the
// constructor, which marks the lexer done before the loop ever runs.
std::expected<LexedSource, ParseError> lex(std::string_view source, const ParseOptions& options) {
    LexedSource out;
    Lexer lexer(source, options, out.comments);
    while (!lexer.done()) {
        if (!lexer.refill(0, lexer.size() + 1)) return std::unexpected(lexer.take_error());
    }
    if (lexer.failed()) return std::unexpected(lexer.take_error());
    out.tokens.reserve(lexer.size());
    for (std::size_t i = 0; i < lexer.size(); ++i) out.tokens.push_back(lexer.token(i));
    return out;
}

}  // namespace trovik::wgsl
