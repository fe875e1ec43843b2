#include "wgsl/keywords.h"

#include <vector>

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

// Both word lists bucketed by first character and length, so that a lookup
// compares against a handful of candidates at most.
struct WordIndex {
    struct Entry {
        std::string_view word;
        bool reserved;
        TokenKind kind;
    };
    std::vector<Entry> buckets[128];

    WordIndex() {
        for (const KeywordEntry& k : kKeywords) add({k.word, false, k.kind});
        for (std::string_view r : kReserved) add({r, true, TokenKind::Ident});
    }
    void add(const Entry& e) { buckets[static_cast<unsigned char>(e.word[0]) & 0x7F].push_back(e); }

    const Entry* find(std::string_view word) const {
        if (word.empty() || static_cast<unsigned char>(word[0]) >= 0x80) return nullptr;
        for (const Entry& e : buckets[static_cast<unsigned char>(word[0])]) {
            if (e.word.size() == word.size() && e.word == word) return &e;
        }
        return nullptr;
    }
};

const WordIndex& word_index() {
    static const WordIndex index;
    return index;
}

}  // namespace

WordClass classify_word(std::string_view word, TokenKind& keyword) {
    const auto* e = word_index().find(word);
    if (e == nullptr) return WordClass::Identifier;
    if (e->reserved) return WordClass::Reserved;
    keyword = e->kind;
    return WordClass::Keyword;
}

std::optional<TokenKind> keyword_kind(std::string_view word) {
    TokenKind k;
    if (classify_word(word, k) == WordClass::Keyword) return k;
    return std::nullopt;
}

bool is_reserved_word(std::string_view word) {
    TokenKind k;
    return classify_word(word, k) == WordClass::Reserved;
}

}  // namespace trovik::wgsl
