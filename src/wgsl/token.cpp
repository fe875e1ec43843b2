/*
 * Turns a token kind into the text that names it in messages. Keywords and punctuation print their
 * exact spelling in single quotes, and identifiers, literals and end of file print a short
 * description.
 */
#include "wgsl/token.h"

namespace trovik::wgsl {

// The switch has a case for each enumerator and no default, so a TokenKind added without a case
// here falls through to the generic text at the end.
std::string_view token_kind_name(TokenKind kind) {
    switch (kind) {
    // Kinds with no fixed spelling get a plain description instead of quoted text.
    case TokenKind::EndOfFile: return "end of file";
    // Identifiers and literals are named by category, because their text differs from token to
    // token.
    case TokenKind::Ident: return "identifier";
    case TokenKind::IntLiteral: return "integer literal";
    case TokenKind::FloatLiteral: return "floating-point literal";
    case TokenKind::KwAlias: return "'alias'";
    case TokenKind::KwBreak: return "'break'";
    case TokenKind::KwCase: return "'case'";
    case TokenKind::KwConst: return "'const'";
    case TokenKind::KwConstAssert: return "'const_assert'";
    case TokenKind::KwContinue: return "'continue'";
    case TokenKind::KwContinuing: return "'continuing'";
    case TokenKind::KwDefault: return "'default'";
    case TokenKind::KwDiagnostic: return "'diagnostic'";
    case TokenKind::KwDiscard: return "'discard'";
    case TokenKind::KwElse: return "'else'";
    case TokenKind::KwEnable: return "'enable'";
    case TokenKind::KwFalse: return "'false'";
    case TokenKind::KwFn: return "'fn'";
    case TokenKind::KwFor: return "'for'";
    case TokenKind::KwIf: return "'if'";
    case TokenKind::KwLet: return "'let'";
    case TokenKind::KwLoop: return "'loop'";
    case TokenKind::KwOverride: return "'override'";
    case TokenKind::KwRequires: return "'requires'";
    case TokenKind::KwReturn: return "'return'";
    case TokenKind::KwStruct: return "'struct'";
    case TokenKind::KwSwitch: return "'switch'";
    case TokenKind::KwTrue: return "'true'";
    case TokenKind::KwVar: return "'var'";
    case TokenKind::KwWhile: return "'while'";
    // Single-character and compound operators each have their own spelling, so '&' and '&&' stay
    // distinct in messages.
    case TokenKind::And: return "'&'";
    case TokenKind::AndAnd: return "'&&'";
    case TokenKind::Arrow: return "'->'";
    case TokenKind::At: return "'@'";
    case TokenKind::Slash: return "'/'";
    case TokenKind::Bang: return "'!'";
    case TokenKind::BracketLeft: return "'['";
    case TokenKind::BracketRight: return "']'";
    case TokenKind::BraceLeft: return "'{'";
    case TokenKind::BraceRight: return "'}'";
    case TokenKind::Colon: return "':'";
    case TokenKind::Comma: return "','";
    case TokenKind::Equal: return "'='";
    case TokenKind::EqualEqual: return "'=='";
    case TokenKind::NotEqual: return "'!='";
    case TokenKind::Greater: return "'>'";
    case TokenKind::GreaterEqual: return "'>='";
    case TokenKind::ShiftRight: return "'>>'";
    case TokenKind::Less: return "'<'";
    case TokenKind::LessEqual: return "'<='";
    case TokenKind::ShiftLeft: return "'<<'";
    case TokenKind::Percent: return "'%'";
    case TokenKind::Minus: return "'-'";
    case TokenKind::MinusMinus: return "'--'";
    case TokenKind::Period: return "'.'";
    case TokenKind::Plus: return "'+'";
    case TokenKind::PlusPlus: return "'++'";
    case TokenKind::Or: return "'|'";
    case TokenKind::OrOr: return "'||'";
    case TokenKind::ParenLeft: return "'('";
    case TokenKind::ParenRight: return "')'";
    case TokenKind::Semicolon: return "';'";
    case TokenKind::Star: return "'*'";
    case TokenKind::Tilde: return "'~'";
    // Underscore is listed with the punctuation, so its name is quoted like a symbol.
    case TokenKind::Underscore: return "'_'";
    case TokenKind::Xor: return "'^'";
    case TokenKind::PlusEqual: return "'+='";
    case TokenKind::MinusEqual: return "'-='";
    case TokenKind::StarEqual: return "'*='";
    case TokenKind::SlashEqual: return "'/='";
    case TokenKind::PercentEqual: return "'%='";
    case TokenKind::AndEqual: return "'&='";
    case TokenKind::OrEqual: return "'|='";
    case TokenKind::XorEqual: return "'^='";
    case TokenKind::ShiftRightEqual: return "'>>='";
    case TokenKind::ShiftLeftEqual: return "'<<='";
    // Template list brackets print exactly as Less and Greater do, so a message does not show
    // which reading of '<' the lexer chose.
    case TokenKind::TemplateArgsStart: return "'<'";
    // Likewise, a closing template '>' prints the same as Greater.
    case TokenKind::TemplateArgsEnd: return "'>'";
    }
    // Reached only by a value outside the enumerators, such as one cast from a stray byte, because
    // every named kind returns above.
    return "token";
}

}  // namespace trovik::wgsl
