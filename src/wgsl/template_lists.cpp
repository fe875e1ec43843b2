/*
 * Decides, over a complete token vector, which '<' and '>' tokens delimit template lists, then
 * joins the remaining single-character operator tokens into multi-character ones. mark_delimiters
 * keeps a stack of candidate '<' tokens, each with the bracket depth where it appeared. It renames
 * a matching pair to TemplateArgsStart and TemplateArgsEnd and drops candidates where no list can
 * span. join_operators then merges adjacent characters such as '>' '>' into ShiftRight, which it
 * does only for tokens that were not renamed.
 */
#include "wgsl/template_lists.h"

#include <cstddef>
#include <cstdint>

namespace trovik::wgsl {
namespace {

// A token that the identifier pattern matches: identifiers and keywords
// (reserved words never reach this point).
bool is_word(TokenKind k) { return k == TokenKind::Ident || is_keyword(k); }

// True when nothing lies between the two tokens; until join_operators runs, a written '<=' is
// still a '<' token followed by an adjacent '=' token.
bool adjacent(const Token& a, const Token& b) { return a.end == b.start; }

struct Candidate {
    std::size_t token;  // index of the '<'
    std::uint32_t depth;
};

void mark_delimiters(std::vector<Token>& tokens) {
    std::vector<Candidate> pending;
    std::uint32_t depth = 0;
    const std::size_t n = tokens.size();
    // Drops candidates opened at the current depth or deeper.
    auto pop_nested = [&] {
        while (!pending.empty() && pending.back().depth >= depth) pending.pop_back();
    };
    auto at = [&](std::size_t i, TokenKind k) { return i < n && tokens[i].kind == k; };

    std::size_t i = 0;
    while (i < n) {
        const TokenKind kind = tokens[i].kind;
        // A word followed by '<' makes the '<' a candidate; the '<' is consumed here and never
        // reaches the switch below, while any other token after the word is handled on the next
        // pass.
        if (is_word(kind)) {
            ++i;
            if (at(i, TokenKind::Less)) {
                pending.push_back({i, depth});
                ++i;
                // '<<' or '<=' right after the '<': it was an operator.
                if (i < n && adjacent(tokens[i - 1], tokens[i]) &&
                    (tokens[i].kind == TokenKind::Less || tokens[i].kind == TokenKind::Equal)) {
                    pending.pop_back();
                    ++i;
                }
            }
            continue;
        }
        switch (kind) {
        case TokenKind::Greater:
            // Closes the newest candidate at this depth: in array<vec3<f32>, 4> the first '>'
            // pairs with the '<' after vec3, and the second, after ', 4', with the one after
            // array.
            if (!pending.empty() && pending.back().depth == depth) {
                tokens[pending.back().token].kind = TokenKind::TemplateArgsStart;
                tokens[i].kind = TokenKind::TemplateArgsEnd;
                pending.pop_back();
                ++i;
            } else {
                // A '>' with no candidate is a comparison or shift; skipping the '=' of '>=' keeps
                // it from being taken for an assignment, which would drop every candidate.
                ++i;
                if (at(i, TokenKind::Equal) && adjacent(tokens[i - 1], tokens[i])) ++i;  // '>='
            }
            break;
        case TokenKind::ParenLeft:
        case TokenKind::BracketLeft:
            ++depth;
            ++i;
            break;
        case TokenKind::ParenRight:
        case TokenKind::BracketRight:
            pop_nested();
            if (depth > 0) --depth;
            ++i;
            break;
        case TokenKind::Bang:
            ++i;
            if (at(i, TokenKind::Equal) && adjacent(tokens[i - 1], tokens[i])) ++i;  // '!='
            break;
        case TokenKind::Equal:
            ++i;
            if (at(i, TokenKind::Equal) && adjacent(tokens[i - 1], tokens[i])) {  // '=='
                ++i;
                break;
            }
            // An assignment: no template list spans it.
            pending.clear();
            depth = 0;
            break;
        case TokenKind::PlusEqual:
        case TokenKind::MinusEqual:
        case TokenKind::StarEqual:
        case TokenKind::SlashEqual:
        case TokenKind::PercentEqual:
        case TokenKind::AndEqual:
        case TokenKind::OrEqual:
        case TokenKind::XorEqual:
        case TokenKind::Semicolon:
        case TokenKind::BraceLeft:
        case TokenKind::Colon:
            // Compound assignments and these characters cannot be inside an
            // expression, so no template list spans them.
            pending.clear();
            depth = 0;
            ++i;
            break;
        case TokenKind::AndAnd:
        case TokenKind::OrOr:
            // Lower precedence than comparisons: `a<b || c>d` holds no list.
            pop_nested();
            ++i;
            break;
        default:
            ++i;
            break;
        }
    }
}

// Compacts the vector in place: out never passes i, so each write lands on a token already read.
// Only plain Less, Greater, Equal, Bang and Minus tokens start a join, so vec3<vec4<f32>> keeps
// two TemplateArgsEnd tokens instead of a ShiftRight.
void join_operators(std::vector<Token>& tokens) {
    const std::size_t n = tokens.size();
    std::size_t out = 0;
    auto next_is = [&](std::size_t i, std::size_t k, TokenKind kind) {
        return i + k < n && tokens[i + k].kind == kind && adjacent(tokens[i + k - 1], tokens[i + k]);
    };
    for (std::size_t i = 0; i < n;) {
        Token t = tokens[i];
        std::size_t used = 1;
        switch (t.kind) {
        case TokenKind::Less:
            if (next_is(i, 1, TokenKind::Less)) {
                used = next_is(i, 2, TokenKind::Equal) ? 3 : 2;
                t.kind = used == 3 ? TokenKind::ShiftLeftEqual : TokenKind::ShiftLeft;
            } else if (next_is(i, 1, TokenKind::Equal)) {
                used = 2;
                t.kind = TokenKind::LessEqual;
            }
            break;
        case TokenKind::Greater:
            if (next_is(i, 1, TokenKind::Greater)) {
                used = next_is(i, 2, TokenKind::Equal) ? 3 : 2;
                t.kind = used == 3 ? TokenKind::ShiftRightEqual : TokenKind::ShiftRight;
            } else if (next_is(i, 1, TokenKind::Equal)) {
                used = 2;
                t.kind = TokenKind::GreaterEqual;
            }
            break;
        case TokenKind::Equal:
            if (next_is(i, 1, TokenKind::Equal)) {
                used = 2;
                t.kind = TokenKind::EqualEqual;
            }
            break;
        case TokenKind::Bang:
            if (next_is(i, 1, TokenKind::Equal)) {
                used = 2;
                t.kind = TokenKind::NotEqual;
            }
            break;
        case TokenKind::Minus:
            if (next_is(i, 1, TokenKind::Greater)) {
                used = 2;
                t.kind = TokenKind::Arrow;
            }
            break;
        default:
            break;
        }
        // The joined token keeps the first token's start and takes the last one's end: '<' at
        // 4..5, '<' at 5..6 and '=' at 6..7 give one ShiftLeftEqual at 4..7.
        t.end = tokens[i + used - 1].end;
        tokens[out++] = t;
        i += used;
    }
    tokens.resize(out);
}

}  // namespace

void resolve_template_lists(std::vector<Token>& tokens) {
    // Delimiters must be marked first: mark_delimiters recognizes '<=', '==' and the like only as
    // adjacent single tokens, and join_operators must know which '>' tokens are already
    // delimiters.
    mark_delimiters(tokens);
    join_operators(tokens);
}

}  // namespace trovik::wgsl
