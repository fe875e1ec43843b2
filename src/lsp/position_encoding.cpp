#include "lsp/position_encoding.h"

#include <algorithm>
#include <limits>

#include "lsp/workspace.h"
#include "preprocess/file_io.h"
#include "preprocess/text.h"

namespace trovik::lsp {
namespace {

constexpr std::uint64_t kMaxColumn = std::numeric_limits<std::uint32_t>::max();

std::uint32_t clamp_column(std::uint64_t column) { return static_cast<std::uint32_t>(std::min(column, kMaxColumn)); }

// Byte length of the character that starts at `at`: 1 to 4 for a
// well-formed UTF-8 sequence, 1 for any byte that starts none.
std::size_t char_length(std::string_view line, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    const unsigned char lead = byte(at);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    if (at + length > line.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 1;
    }
    return length;
}

std::uint32_t units_of(std::size_t char_bytes) { return char_bytes == 4 ? 2 : 1; }

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A place in a line, as a byte offset and the UTF-16 units before it.
struct Utf16Cursor {
    std::size_t at = 0;
    std::uint64_t units = 0;
};

// Moves `cursor` right towards byte `bytes` and gives the units there. The
// cursor stops before a character that `bytes` falls inside (or after it,
// for `to_end`) and at the line's end; past the end each byte is one unit.
// Each call goes on from where the last one stopped, so the columns of one
// line, taken from left to right, cost one pass over it.
std::uint32_t advance(std::string_view line, Utf16Cursor& cursor, std::uint32_t bytes, InsideCharacter inside) {
    while (cursor.at < line.size() && cursor.at < bytes) {
        const std::size_t length = char_length(line, cursor.at);
        if (cursor.at + length > bytes && inside == InsideCharacter::to_start) break;
        cursor.units += units_of(length);
        cursor.at += length;
    }
    std::uint64_t units = cursor.units;
    if (bytes > line.size()) units += bytes - line.size();
    return clamp_column(units);
}

}  // namespace

std::string_view position_encoding_name(PositionEncoding encoding) {
    return encoding == PositionEncoding::utf8 ? "utf-8" : "utf-16";
}

PositionEncoding choose_position_encoding(const std::vector<std::string>& offered) {
    return std::find(offered.begin(), offered.end(), "utf-8") != offered.end() ? PositionEncoding::utf8
                                                                                : PositionEncoding::utf16;
}

std::uint32_t utf16_to_byte_column(std::string_view line, std::uint32_t units) {
    std::size_t at = 0;
    std::uint64_t counted = 0;
    while (at < line.size() && counted < units) {
        const std::size_t length = char_length(line, at);
        const std::uint32_t width = units_of(length);
        if (counted + width > units) break;  // between the two halves of a surrogate pair
        counted += width;
        at += length;
    }
    if (at == line.size()) return clamp_column(at + (units - counted));
    return clamp_column(at);
}

std::uint32_t byte_to_utf16_column(std::string_view line, std::uint32_t bytes, InsideCharacter inside) {
    Utf16Cursor cursor;
    return advance(line, cursor, bytes, inside);
}

PositionConverter::PositionConverter(std::string_view text, PositionEncoding encoding)
    : identity_(encoding == PositionEncoding::utf8 || is_ascii(text)) {
    if (identity_) return;
    preprocess::LineReader reader(text);
    std::string_view current;
    while (reader.next(current)) lines_.push_back(current);
}

std::string_view PositionConverter::line(std::uint32_t number) const {
    if (number < lines_.size()) return lines_[number];
    // A whole-text edit ends on the line after the last one, at the last
    // line's length: that length counts in the last line.
    if (number == lines_.size() && !lines_.empty()) return lines_.back();
    return {};
}

Position PositionConverter::from_client(Position position) const {
    if (identity_) return position;
    return {position.line, utf16_to_byte_column(line(position.line), position.character)};
}

Position PositionConverter::to_client(Position position, InsideCharacter inside) const {
    if (identity_) return position;
    return {position.line, byte_to_utf16_column(line(position.line), position.character, inside)};
}

Range PositionConverter::to_client(Range range) const {
    return {to_client(range.start), to_client(range.end, InsideCharacter::to_end)};
}

Diagnostic PositionConverter::to_client(Diagnostic diagnostic) const {
    diagnostic.range = to_client(diagnostic.range);
    return diagnostic;
}

DocumentSymbol PositionConverter::to_client(DocumentSymbol symbol) const {
    symbol.range = to_client(symbol.range);
    symbol.selection_range = to_client(symbol.selection_range);
    if (symbol.children) symbol.children = each_to_client(std::move(*symbol.children));
    return symbol;
}

TextEdit PositionConverter::to_client(TextEdit edit) const {
    edit.range = to_client(edit.range);
    return edit;
}

std::vector<SemanticToken> PositionConverter::tokens_to_client(std::vector<SemanticToken> tokens) const {
    if (identity_) return tokens;
    std::uint32_t line_number = 0;
    std::uint32_t byte_start = 0;    // of the previous token, in bytes
    std::uint32_t client_start = 0;  // the same, as the client counts
    Utf16Cursor cursor;              // at the previous token's start
    for (SemanticToken& token : tokens) {
        if (token.delta_line != 0) byte_start = 0, client_start = 0, cursor = {};
        line_number += token.delta_line;
        const std::string_view text = line(line_number);
        const std::uint32_t start = byte_start + token.delta_start;
        const std::uint32_t end = clamp_column(std::uint64_t{start} + token.length);
        const std::uint32_t converted_start = advance(text, cursor, start, InsideCharacter::to_start);
        Utf16Cursor at_end = cursor;
        const std::uint32_t converted_end = advance(text, at_end, end, InsideCharacter::to_end);
        token.delta_start = converted_start - client_start;
        token.length = converted_end - converted_start;
        byte_start = start;
        client_start = converted_start;
    }
    return tokens;
}

PositionConverter document_positions(const Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    return PositionConverter(document == workspace.documents.end() ? std::string_view() : document->second,
                             workspace.position_encoding);
}

Location location_to_client(const Workspace& workspace, Location location) {
    if (workspace.position_encoding == PositionEncoding::utf8) return location;
    if (location.range.start.character == 0 && location.range.end.character == 0) return location;
    if (const auto open = workspace.documents.find(location.uri.str()); open != workspace.documents.end()) {
        location.range = PositionConverter(open->second, workspace.position_encoding).to_client(location.range);
        return location;
    }
    const auto path = uri_to_path(location.uri.str());
    if (!path) return location;
    const auto text = preprocess::read_text_file(*path);
    if (!text) return location;
    location.range = PositionConverter(*text, workspace.position_encoding).to_client(location.range);
    return location;
}

}  // namespace trovik::lsp
