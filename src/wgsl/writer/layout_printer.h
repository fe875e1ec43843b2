#pragma once
// The output side of the WGSL writer: a text with indentation, spacing and
// line breaks, into which the source's comments are merged by position.
//
// Every token that comes from the source is written with its source offset.
// Before a token is written, each comment that starts before it is written
// first: a comment that shared a source line with the previous token stays
// on that output line; any other comment gets a line of its own at the
// current indentation. A line comment always ends its output line, so no
// code is ever swallowed by it; the item it interrupts continues on the
// next line, indented one level deeper. Blank lines of the source are kept, at most
// one in a row, before items that begin a line.

#include <cstdint>
#include <string>
#include <string_view>

#include "wgsl/syntax_tree.h"

namespace trovik::wgsl::writer {

class LayoutPrinter {
public:
    explicit LayoutPrinter(const SyntaxTree& tree);

    // Writes `text`, the source token at offset `at`, after every comment
    // that starts before `at`.
    void token(std::uint32_t at, std::string_view text);
    // Writes `text` as the next source token after the last one written:
    // where the source has it there (skipping whitespace, comments and a
    // stray trailing comma before a closing token), at that offset; where it
    // does not, as new text.
    void next(std::string_view text);
    // Passes over any run of the source token `text` after the last token
    // written, without writing it (stray `;` after module-scope declarations).
    void skip(std::string_view text);
    // A single space before the next token (none at the start of a line).
    void space();
    // Ends the output line after the comments that follow the last token on
    // its source line.
    void end_line();
    // An empty line before the next line, unless the output is empty,
    // already ends in an empty line, or has just opened a block.
    void blank_line();
    // Starts an item (statement, member, declaration) that begins at `at`
    // on a new line: comments before it come first, and one blank line is
    // kept where the source has one before the item.
    void begin_item(std::uint32_t at);
    // Ends an indented block with its '}' at `at`, on a line of its own
    // after the comments before it.
    void close_block(std::uint32_t at);
    void indent() { ++indent_; }
    void dedent() { --indent_; }

    // Writes all comments left and returns the text, ending in one line
    // break unless it is empty.
    std::string finish();

private:
    void comments_before(std::uint32_t at);
    void write_comment(const Comment& comment);
    void put(std::string_view text);
    void new_line();
    std::uint32_t next_token(std::uint32_t from) const;
    std::uint32_t newlines_between(std::uint32_t from, std::uint32_t to) const;
    bool blank_allowed() const;

    const SyntaxTree& tree_;
    std::string_view source_;
    std::string out_;
    std::size_t next_comment_ = 0;  // first comment not yet written
    std::uint32_t last_end_ = 0;    // source offset after the last token or comment written
    int indent_ = 0;
    bool at_line_start_ = true;
    bool mid_item_ = false;  // a token of the current line's item was written: a new line continues it
    bool pending_space_ = false;
    bool space_from_comment_ = false;  // the pending space follows an inline block comment
};

}  // namespace trovik::wgsl::writer
