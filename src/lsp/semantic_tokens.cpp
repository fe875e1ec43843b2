#include "lsp/semantic_tokens.h"

#include "lsp/line_cursor.h"
#include "preprocess/text.h"

namespace trovik::lsp {

SemanticTokensLegend semantic_tokens_legend() {
    SemanticTokensLegend legend;
    for (const auto name : TOKEN_TYPES) legend.token_types.emplace_back(name);
    return legend;
}

namespace {

constexpr std::uint32_t MACRO_TOKEN = 6;
constexpr std::uint32_t STRING_TOKEN = 7;
constexpr std::uint32_t DECORATOR_TOKEN = 9;

// Appends tokens in the relative encoding: each token's line and start are
// given against the previous token's.
class TokenWriter {
public:
    void emit(std::uint32_t line, std::uint32_t start, std::uint32_t length, std::uint32_t type) {
        const std::uint32_t delta_line = line - line_;
        const std::uint32_t delta_start = delta_line == 0 ? start - start_ : start;
        tokens_.push_back({delta_line, delta_start, length, type, 0});
        line_ = line;
        start_ = start;
    }
    std::vector<SemanticToken> take() { return std::move(tokens_); }

private:
    std::vector<SemanticToken> tokens_;
    std::uint32_t line_ = 0;
    std::uint32_t start_ = 0;
};

bool starts_comment(std::string_view line, std::size_t at) {
    return line.substr(at).starts_with("//") || line.substr(at).starts_with("/*");
}

// Where WGSL comments stand, carried from line to line: block comments
// nest, and a line comment ends its line.
class CommentScanner {
public:
    bool in_block() const { return depth_ > 0; }

    // Steps over the comment, if any, that begins or continues at `at`:
    // gives the first byte after it, or `at` itself when no comment is there.
    std::size_t skip(std::string_view line, std::size_t at) {
        if (depth_ == 0) {
            if (line.substr(at).starts_with("//")) return line.size();
            if (!line.substr(at).starts_with("/*")) return at;
            depth_ = 1;
            at += 2;
        }
        while (at < line.size() && depth_ > 0) {
            if (line.substr(at).starts_with("*/")) {
                --depth_;
                at += 2;
            } else if (line.substr(at).starts_with("/*")) {
                ++depth_;
                at += 2;
            } else {
                ++at;
            }
        }
        return at;
    }

    // Follows the comments of a line whose tokens are not wanted.
    void pass(std::string_view line, std::size_t from) {
        for (std::size_t at = from; at < line.size();) {
            const std::size_t next = skip(line, at);
            at = next == at ? at + 1 : next;
        }
    }

private:
    std::uint32_t depth_ = 0;
};

// "#" and the directive's name, then the path of an include line: the
// first double-quoted or angle-bracketed path before any comment.
void directive_tokens(TokenWriter& out, CommentScanner& comments, std::uint32_t line_number, std::string_view line,
                      std::string_view trimmed) {
    const std::size_t hash = line.find('#');
    const std::size_t name_end = trimmed.find_first_of(" \t(", 1);
    const std::size_t length = name_end == std::string_view::npos ? trimmed.size() : name_end;
    out.emit(line_number, static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(length), MACRO_TOKEN);

    std::size_t rest = hash + length;
    if (trimmed.starts_with("#include")) {
        std::size_t opener = line.find_first_of("\"</", rest);
        while (opener != std::string_view::npos && line[opener] == '/' && !starts_comment(line, opener)) {
            opener = line.find_first_of("\"</", opener + 1);
        }
        if (opener != std::string_view::npos && line[opener] != '/') {
            const std::size_t closer = line.find(line[opener] == '"' ? '"' : '>', opener + 1);
            if (closer != std::string_view::npos) {
                out.emit(line_number, static_cast<std::uint32_t>(opener),
                         static_cast<std::uint32_t>(closer - opener + 1), STRING_TOKEN);
                rest = closer + 1;
            }
        }
    }
    comments.pass(line, rest);
}

// Every "@" outside comments that is followed by at least one identifier
// byte.
void attribute_tokens(TokenWriter& out, CommentScanner& comments, std::uint32_t line_number, std::string_view line) {
    std::size_t at = comments.skip(line, 0);
    while (at < line.size()) {
        if (const std::size_t next = comments.skip(line, at); next != at) {
            at = next;
            continue;
        }
        if (line[at] != '@') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < line.size() && preprocess::is_identifier_byte(line[end])) ++end;
        if (end == at + 1) {
            ++at;
            continue;
        }
        out.emit(line_number, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at), DECORATOR_TOKEN);
        at = end;
    }
}

}  // namespace

std::vector<SemanticToken> compute_semantic_tokens(std::string_view text) {
    TokenWriter out;
    CommentScanner comments;
    preprocess::LineReader lines(text);
    std::uint32_t line_number = 0;
    std::string_view line;
    for (; lines.next(line); ++line_number) {
        const std::string_view trimmed = preprocess::trim(line);
        if (!comments.in_block() && !trimmed.empty() && trimmed.front() == '#') {
            directive_tokens(out, comments, line_number, line, trimmed);
        } else {
            attribute_tokens(out, comments, line_number, line);
        }
    }
    return out.take();
}

SemanticTokens to_semantic_tokens(const std::vector<SemanticToken>& tokens) {
    SemanticTokens record;
    record.data.reserve(tokens.size() * 5);
    for (const auto& token : tokens) {
        record.data.insert(record.data.end(), {token.delta_line, token.delta_start, token.length, token.token_type,
                                               token.token_modifiers_bitset});
    }
    return record;
}

}  // namespace trovik::lsp
