/*
 * Merges the syntax writer's tokens with the source's comments into indented text. Each token
 * arrives with its source offset, and last_end_ records how far into the source the output has
 * reached, so the comments, newlines and blank lines in each gap can be found and reproduced. put
 * is the one path that appends code or an own-line comment; it applies indentation and pending
 * spaces from flags that new_line resets. Comments are consumed in order through next_comment_,
 * and next_token binary-searches the same list by start offset, so tree_.comments must be sorted
 * by start.
 */
#include "wgsl/writer/layout_printer.h"

#include <algorithm>
#include <limits>

namespace trovik::wgsl::writer {
namespace {

constexpr int kIndentWidth = 4;

// The six ASCII whitespace characters, tested without std::isspace, so the result does not depend
// on the locale.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool is_line_comment(CommentKind kind) { return kind == CommentKind::Line || kind == CommentKind::DocLine; }

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

LayoutPrinter::LayoutPrinter(const SyntaxTree& tree) : tree_(tree), source_(tree.source_text()) {
    // Reserves the source size plus a quarter (400 bytes for a 320-byte source) to limit
    // reallocation as indentation and spaces are added.
    out_.reserve(source_.size() + source_.size() / 4);
}

void LayoutPrinter::token(std::uint32_t at, std::string_view text) {
    comments_before(at);
    put(text);
    // The max keeps last_end_ from moving backwards, so the gap scans in next_token and
    // newlines_between only ever look forward.
    last_end_ = std::max(last_end_, at + static_cast<std::uint32_t>(text.size()));
}

void LayoutPrinter::next(std::string_view text) {
    std::uint32_t pos = next_token(last_end_);
    // pos is the offset of the next source token after last_end_, past whitespace and comments; on
    // a match the token is written there, so the comments before it come first.
    if (source_.compare(pos, text.size(), text) == 0) return token(pos, text);
    // A stray comma is passed over: for `f(a, b,)`, asking for `)` writes it at the offset after
    // the comma, which moves last_end_ beyond the comma and drops it.
    if (text != "," && pos < source_.size() && source_[pos] == ',') {
        pos = next_token(pos + 1);
        if (source_.compare(pos, text.size(), text) == 0) return token(pos, text);
    }
    // Text the source lacks is appended without moving last_end_, so the next lookup starts from
    // the same place.
    put(text);
}

// Moves last_end_ past each consecutive `text`, for example both `;` in `};;`, without writing
// them; comments between them are not written here and remain queued.
void LayoutPrinter::skip(std::string_view text) {
    for (std::uint32_t pos = next_token(last_end_); source_.compare(pos, text.size(), text) == 0;
         pos = next_token(last_end_)) {
        last_end_ = pos + static_cast<std::uint32_t>(text.size());
    }
}

void LayoutPrinter::space() { pending_space_ = true; }

void LayoutPrinter::end_line() {
    const std::uint32_t limit = next_token(last_end_);
    const auto& comments = tree_.comments;
    // Only comments on the last token's source line that come before the next token are written
    // here. A line comment ends the output line and so stops the loop, while inline block comments
    // let it continue.
    while (!at_line_start_ && next_comment_ < comments.size() && comments[next_comment_].span.start < limit &&
           newlines_between(last_end_, comments[next_comment_].span.start) == 0) {
        write_comment(comments[next_comment_++]);
    }
    if (!at_line_start_) new_line();
    mid_item_ = false;
}

void LayoutPrinter::blank_line() {
    if (!at_line_start_) new_line();
    if (blank_allowed()) out_ += '\n';
}

void LayoutPrinter::begin_item(std::uint32_t at) {
    comments_before(at);
    if (!at_line_start_) new_line();
    // Two newlines in the gap mean the source had a blank line: `a;\n\nb;` keeps one empty line,
    // and blank_allowed caps it at one.
    if (newlines_between(last_end_, at) >= 2) blank_line();
}

void LayoutPrinter::close_block(std::uint32_t at) {
    comments_before(at);
    if (!at_line_start_) new_line();
    // The indent drops before `}` is written, so the brace lines up with the line that opened the
    // block.
    --indent_;
    mid_item_ = false;
    token(at, "}");
}

std::string LayoutPrinter::finish() {
    // The largest offset flushes every remaining comment, including those after the last
    // declaration.
    comments_before(std::numeric_limits<std::uint32_t>::max());
    if (!at_line_start_) new_line();
    return std::move(out_);
}

void LayoutPrinter::comments_before(std::uint32_t at) {
    const auto& comments = tree_.comments;
    while (next_comment_ < comments.size() && comments[next_comment_].span.start < at) {
        write_comment(comments[next_comment_++]);
    }
}

void LayoutPrinter::write_comment(const Comment& comment) {
    std::string_view text = tree_.text(comment.span);
    const bool line = is_line_comment(comment.kind);
    if (line) text = trim_end(text);
    const std::uint32_t breaks = newlines_between(last_end_, comment.span.start);
    // No source newline between the last token and the comment, while the output line is still
    // open, means the comment sat beside that token.
    if (!at_line_start_ && breaks == 0) {
        // Shares the source line of the previous token: stays beside it.
        if (out_.back() != '(' && out_.back() != '[') out_ += ' ';
        out_ += text;
        pending_space_ = false;
        if (line) {
            new_line();
        } else {
            pending_space_ = true;
            space_from_comment_ = true;
        }
    } else {
        if (!at_line_start_) new_line();
        if (breaks >= 2) blank_line();
        const bool mid_item = mid_item_;  // a comment line neither starts nor continues an item
        put(text);
        mid_item_ = mid_item;
        new_line();
    }
    last_end_ = std::max(last_end_, comment.span.end);
}

void LayoutPrinter::put(std::string_view text) {
    if (at_line_start_) {
        // A continuation line is one level deeper: with indent_ at 1 and mid_item_ set, it gets 8
        // spaces.
        out_.append(static_cast<std::size_t>((indent_ + (mid_item_ ? 1 : 0)) * kIndentWidth), ' ');
        at_line_start_ = false;
    } else if (pending_space_) {
        const bool closes = !text.empty() && (text[0] == ',' || text[0] == ';' || text[0] == ')' || text[0] == ']');
        if (!(space_from_comment_ && closes)) out_ += ' ';
    }
    pending_space_ = false;
    space_from_comment_ = false;
    mid_item_ = true;
    out_ += text;
}

void LayoutPrinter::new_line() {
    out_ += '\n';
    at_line_start_ = true;
    pending_space_ = false;
    space_from_comment_ = false;
}

std::uint32_t LayoutPrinter::next_token(std::uint32_t from) const {
    const auto size = static_cast<std::uint32_t>(source_.size());
    std::uint32_t pos = from;
    while (pos < size) {
        const char c = source_[pos];
        if (is_blank(c)) {
            ++pos;
            continue;
        }
        // A `/` is skipped only where a recorded comment starts exactly at that offset; a division
        // `/` ends the scan.
        if (c == '/' && pos + 1 < size && (source_[pos + 1] == '/' || source_[pos + 1] == '*')) {
            const auto& comments = tree_.comments;
            const auto it = std::lower_bound(comments.begin(), comments.end(), pos,
                                             [](const Comment& k, std::uint32_t p) { return k.span.start < p; });
            if (it != comments.end() && it->span.start == pos) {
                // The max guarantees progress even when a comment's recorded end is not past its
                // start.
                pos = std::max(it->span.end, pos + 1);
                continue;
            }
        }
        break;
    }
    // Clamping keeps the result within the source, which the compare calls in next and skip depend
    // on, since string_view::compare throws past the end.
    return std::min(pos, size);
}

std::uint32_t LayoutPrinter::newlines_between(std::uint32_t from, std::uint32_t to) const {
    if (to <= from || from >= source_.size()) return 0;
    to = std::min<std::uint32_t>(to, static_cast<std::uint32_t>(source_.size()));
    return static_cast<std::uint32_t>(std::count(source_.begin() + from, source_.begin() + to, '\n'));
}

bool LayoutPrinter::blank_allowed() const {
    // No blank line at the very start, after another blank line, or directly after a line ending
    // in `{`.
    return !out_.empty() && !out_.ends_with("\n\n") && !out_.ends_with("{\n");
}

}  // namespace trovik::wgsl::writer
