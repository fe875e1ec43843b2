#pragma once
// Tokens produced by the lexer: a kind and a byte range of the source.

#include <cstdint>
#include <string_view>

namespace trovik::wgsl {

enum class TokenKind : std::uint8_t {
    EndOfFile,
    Ident,
    IntLiteral,
    FloatLiteral,

    // Keywords.
    KwAlias, KwBreak, KwCase, KwConst, KwConstAssert, KwContinue, KwContinuing, KwDefault,
    KwDiagnostic, KwDiscard, KwElse, KwEnable, KwFalse, KwFn, KwFor, KwIf, KwLet, KwLoop,
    KwOverride, KwRequires, KwReturn, KwStruct, KwSwitch, KwTrue, KwVar, KwWhile,

    // Punctuation.
    And, AndAnd, Arrow, At, Slash, Bang, BracketLeft, BracketRight, BraceLeft, BraceRight,
    Colon, Comma, Equal, EqualEqual, NotEqual, Greater, GreaterEqual, ShiftRight, Less,
    LessEqual, ShiftLeft, Percent, Minus, MinusMinus, Period, Plus, PlusPlus, Or, OrOr,
    ParenLeft, ParenRight, Semicolon, Star, Tilde, Underscore, Xor, PlusEqual, MinusEqual,
    StarEqual, SlashEqual, PercentEqual, AndEqual, OrEqual, XorEqual, ShiftRightEqual,
    ShiftLeftEqual,
    TemplateArgsStart,  // a '<' that opens a template list
    TemplateArgsEnd,    // a '>' that closes a template list
};

// Literal flags (Token::flags) for IntLiteral and FloatLiteral.
inline constexpr std::uint8_t kLiteralHex = 1;
inline constexpr std::uint8_t kLiteralSuffixI = 2;
inline constexpr std::uint8_t kLiteralSuffixU = 4;
inline constexpr std::uint8_t kLiteralSuffixF = 8;
inline constexpr std::uint8_t kLiteralSuffixH = 16;

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    std::uint8_t flags = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

constexpr bool is_keyword(TokenKind k) { return k >= TokenKind::KwAlias && k <= TokenKind::KwWhile; }

// The fixed spelling of a keyword or punctuation kind ("'let'", "';'"), or a
// description for the others ("identifier", "end of file").
std::string_view token_kind_name(TokenKind kind);

}  // namespace trovik::wgsl
