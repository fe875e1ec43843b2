/*
 * Classifies identifier-shaped words as keywords, reserved words or plain identifiers by looking
 * them up in one static hash table built on first use from the two word lists. A lookup first
 * rejects a word by its length and a bitmask of first characters, then hashes it and probes
 * linearly until it reaches the word or a free slot. All three public functions go through
 * classify_word.
 */
#include "wgsl/keywords.h"

#include <cstdint>

namespace trovik::wgsl {
namespace {

struct KeywordEntry {
    std::string_view word;
    TokenKind kind;
};

// The keywords.
constexpr KeywordEntry kKeywords[] = {
    {"alias", TokenKind::KwAlias},
    {"break", TokenKind::KwBreak},
    {"case", TokenKind::KwCase},
    {"const", TokenKind::KwConst},
    {"const_assert", TokenKind::KwConstAssert},
    {"continue", TokenKind::KwContinue},
    {"continuing", TokenKind::KwContinuing},
    {"default", TokenKind::KwDefault},
    {"diagnostic", TokenKind::KwDiagnostic},
    {"discard", TokenKind::KwDiscard},
    {"else", TokenKind::KwElse},
    {"enable", TokenKind::KwEnable},
    {"false", TokenKind::KwFalse},
    {"fn", TokenKind::KwFn},
    {"for", TokenKind::KwFor},
    {"if", TokenKind::KwIf},
    {"let", TokenKind::KwLet},
    {"loop", TokenKind::KwLoop},
    {"override", TokenKind::KwOverride},
    {"requires", TokenKind::KwRequires},
    {"return", TokenKind::KwReturn},
    {"struct", TokenKind::KwStruct},
    {"switch", TokenKind::KwSwitch},
    {"true", TokenKind::KwTrue},
    {"var", TokenKind::KwVar},
    {"while", TokenKind::KwWhile},
};

// Words that may not appear as tokens.
constexpr std::string_view kReserved[] = {
    "NULL", "Self", "abstract", "active", "alignas", "alignof", "as", "asm",
    "asm_fragment", "async", "attribute", "auto", "await", "become", "cast", "catch",
    "class", "co_await", "co_return", "co_yield", "coherent", "column_major", "common", "compile",
    "compile_fragment", "concept", "const_cast", "consteval", "constexpr", "constinit", "crate", "debugger",
    "decltype", "delete", "demote", "demote_to_helper", "do", "dynamic_cast", "enum", "explicit",
    "export", "extends", "extern", "external", "fallthrough", "filter", "final", "finally",
    "friend", "from", "fxgroup", "get", "goto", "groupshared", "highp", "impl",
    "implements", "import", "inline", "instanceof", "interface", "layout", "lowp", "macro",
    "macro_rules", "match", "mediump", "meta", "mod", "module", "move", "mut",
    "mutable", "namespace", "new", "nil", "noexcept", "noinline", "nointerpolation", "non_coherent",
    "noncoherent", "noperspective", "null", "nullptr", "of", "operator", "package", "packoffset",
    "partition", "pass", "patch", "pixelfragment", "precise", "precision", "premerge", "priv",
    "protected", "pub", "public", "readonly", "ref", "regardless", "register", "reinterpret_cast",
    "require", "resource", "restrict", "self", "set", "shared", "sizeof", "smooth",
    "snorm", "static", "static_assert", "static_cast", "std", "subroutine", "super", "target",
    "template", "this", "thread_local", "throw", "trait", "try", "type", "typedef",
    "typeid", "typename", "typeof", "union", "unless", "unorm", "unsafe", "unsized",
    "use", "using", "varying", "virtual", "volatile", "wgsl", "where", "with",
    "writeonly", "yield",
};

// Both word lists in one open-addressing hash table. The hash reads only
// the length and three characters, so a lookup costs a few instructions and
// at most a couple of string compares.
constexpr std::size_t kTableSize = 1024;  // power of two, well above the 172 words

// Mixes the length with the first, last and middle characters. For "let" the middle index is 3 / 2
// = 1, so 'l', 't' and 'e' are read. The final mask keeps the result inside the table. The word
// must not be empty, because c(0) is always read.
constexpr std::size_t word_hash(std::string_view w) {
    const auto c = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(w[i])); };
    return (w.size() * 0x9E37u + c(0) * 0x3B1u + c(w.size() - 1) * 0x7Fu + c(w.size() / 2) * 0x1Fu) & (kTableSize - 1);
}

struct WordIndex {
    struct Entry {
        std::string_view word;  // empty: free slot
        bool reserved = false;
        TokenKind kind = TokenKind::Ident;
    };
    Entry slots[kTableSize];
    // Bit `c` of lengths[len] is set when some listed word of length `len`
    // starts with a character whose low 6 bits are `c`: most identifiers
    // are ruled out by this test alone.
    std::uint64_t lengths[32] = {};

    WordIndex() {
        for (const KeywordEntry& k : kKeywords) add({k.word, false, k.kind});
        for (std::string_view r : kReserved) add({r, true, TokenKind::Ident});
    }
    // Inserts with linear probing and sets the bit for the word's first character in the mask for
    // its length, e.g. 'a' (97) sets bit 97 & 63 = 33. A word listed twice would take two slots,
    // and find would return the one added first, since it sits earlier in the probe chain.
    void add(const Entry& e) {
        lengths[e.word.size()] |= std::uint64_t{1} << (static_cast<unsigned char>(e.word[0]) & 63);
        std::size_t i = word_hash(e.word);
        while (!slots[i].word.empty()) i = (i + 1) & (kTableSize - 1);
        slots[i] = e;
    }

    // The probe loop ends only at a match or a free slot, so the table must always keep at least
    // one slot free. Characters 64 apart share a mask bit, so the bitmask test can pass for a word
    // that is not listed; the probe then rejects it.
    const Entry* find(std::string_view word) const {
        if (word.size() < 2 || word.size() >= 32) return nullptr;  // every listed word has 2 to 31 characters
        if (!(lengths[word.size()] >> (static_cast<unsigned char>(word[0]) & 63) & 1)) return nullptr;
        for (std::size_t i = word_hash(word);; i = (i + 1) & (kTableSize - 1)) {
            const Entry& e = slots[i];
            if (e.word.empty()) return nullptr;
            if (e.word == word) return &e;
        }
    }
};

const WordIndex& word_index() {
    // As a function-local static, the table is built once, on the first call, and C++ makes that
    // initialization thread-safe.
    static const WordIndex index;
    return index;
}

}  // namespace

// `keyword` is written only when the result is Keyword; for the other two classes it keeps
// whatever value the caller passed in.
WordClass classify_word(std::string_view word, TokenKind& keyword) {
    const auto* e = word_index().find(word);
    if (e == nullptr) return WordClass::Identifier;
    if (e->reserved) return WordClass::Reserved;
    keyword = e->kind;
    return WordClass::Keyword;
}

std::optional<TokenKind> keyword_kind(std::string_view word) {
    // Left uninitialized on purpose: it is read only after classify_word has reported a keyword,
    // and in that case classify_word has assigned it.
    TokenKind k;
    if (classify_word(word, k) == WordClass::Keyword) return k;
    return std::nullopt;
}

bool is_reserved_word(std::string_view word) {
    TokenKind k;
    return classify_word(word, k) == WordClass::Reserved;
}

}  // namespace trovik::wgsl
