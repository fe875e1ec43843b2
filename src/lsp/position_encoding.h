#pragma once
// Columns as the client counts them. The features work in byte offsets into
// the UTF-8 text of a line; a client that does not offer "utf-8" among its
// position encodings counts UTF-16 code units instead. Every position that
// crosses the boundary between the protocol and the features is converted
// here, line by line, against the text of the document it belongs to.
//
// Rules of the conversion, both ways:
// - a character of 1 to 3 UTF-8 bytes is one UTF-16 unit, a 4-byte one (an
//   astral character) is two; a byte that starts no well-formed sequence
//   counts as one unit, as its replacement character would;
// - a column inside a character goes to that character's start (a range end
//   goes to its end, so that a range never loses the character it touches);
// - a column past the end of the line keeps its distance from the end, one
//   unit per byte, so pure ASCII lines and lines the text does not have are
//   left as they are; the line right after the last one (where an edit of
//   the whole text ends) is measured in the last line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol/diagnostic.h"
#include "lsp/protocol/document_symbol.h"
#include "lsp/protocol/location.h"
#include "lsp/protocol/position.h"
#include "lsp/protocol/range.h"
#include "lsp/protocol/text_edit.h"
#include "lsp/semantic_tokens.h"

namespace trovik::lsp {

struct Workspace;

enum class PositionEncoding { utf8, utf16 };

// "utf-8" or "utf-16", as the capability names it.
std::string_view position_encoding_name(PositionEncoding encoding);

// UTF-8 when the client's list holds "utf-8", otherwise UTF-16 (the
// protocol's default, which every client supports).
PositionEncoding choose_position_encoding(const std::vector<std::string>& offered);

// Column conversions within one line (without its line break).
enum class InsideCharacter { to_start, to_end };
std::uint32_t utf16_to_byte_column(std::string_view line, std::uint32_t units);
std::uint32_t byte_to_utf16_column(std::string_view line, std::uint32_t bytes,
                                   InsideCharacter inside = InsideCharacter::to_start);

// Converts positions of one text between byte columns and the client's
// columns. Holds a view of the text: the text must outlive it.
class PositionConverter {
public:
    PositionConverter(std::string_view text, PositionEncoding encoding);

    // A position the client sent, in byte columns.
    Position from_client(Position position) const;
    // A byte position as the client counts it.
    Position to_client(Position position, InsideCharacter inside = InsideCharacter::to_start) const;
    Range to_client(Range range) const;

    Diagnostic to_client(Diagnostic diagnostic) const;
    DocumentSymbol to_client(DocumentSymbol symbol) const;
    TextEdit to_client(TextEdit edit) const;
    // Starts and lengths of the relative encoding, decoded and encoded again.
    std::vector<SemanticToken> tokens_to_client(std::vector<SemanticToken> tokens) const;

    // Each of a list of diagnostics, symbols or edits.
    template <typename T>
    std::vector<T> each_to_client(std::vector<T> items) const {
        if (!identity_) {
            for (T& item : items) item = to_client(std::move(item));
        }
        return items;
    }

private:
    std::string_view line(std::uint32_t number) const;

    bool identity_;                       // byte columns, or a text without non-ASCII bytes
    std::vector<std::string_view> lines_;  // only when converting
};

// The converter for the open document `uri` in the workspace's encoding; a
// document that is not open converts as an empty text (nothing changes).
PositionConverter document_positions(const Workspace& workspace, std::string_view uri);

// `location` with its range counted in the client's columns of the target's
// text: the open document's text when the target is open, otherwise the file
// read from disk. A target that cannot be read stays as it is.
Location location_to_client(const Workspace& workspace, Location location);

}  // namespace trovik::lsp
