#include "lsp/symbols.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "lsp/line_cursor.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {


// Finds whole-word occurrences in one text. The text is searched as a whole
// and the hit mapped to its line afterwards; a name never holds a line end,
// and a line end is no identifier byte, so this finds what a line-by-line
// search finds.
class WordLocator {
public:
    explicit WordLocator(std::string_view text) : text_(text) {
        line_starts_.push_back(0);
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            line_starts_.push_back(at + 1);
    }

    std::optional<Range> find(std::string_view name) const {
        if (name.empty() || name.find('\n') != std::string_view::npos) return std::nullopt;
        // Byte length of the name's first character: the step after a rejected hit.
        const auto lead = static_cast<unsigned char>(name.front());
        const std::size_t step = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        for (std::size_t at = text_.find(name); at != std::string_view::npos; at = text_.find(name, at + step)) {
            const std::size_t end = at + name.size();
            const bool starts_word = at == 0 || !preprocess::is_identifier_byte(text_[at - 1]);
            const bool ends_word = end == text_.size() || !preprocess::is_identifier_byte(text_[end]);
            if (starts_word && ends_word) return range_at(at, name.size());
        }
        return std::nullopt;
    }

private:
    Range range_at(std::size_t offset, std::size_t length) const {
        const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
        const std::size_t line = static_cast<std::size_t>(next - line_starts_.begin()) - 1;
        const std::size_t column = offset - line_starts_[line];
        return one_line_range(static_cast<std::uint32_t>(line), column, length);
    }

    static Range one_line_range(std::uint32_t line, std::size_t column, std::size_t length) {
        return Range{{line, static_cast<std::uint32_t>(column)},
                               {line, static_cast<std::uint32_t>(column + length)}};
    }

    std::string_view text_;
    std::vector<std::size_t> line_starts_;
};

DocumentSymbol make_symbol(std::string name, std::optional<std::string> detail, SymbolKind kind,
                           const Range& range) {
    DocumentSymbol symbol;
    symbol.name = std::move(name);
    symbol.detail = std::move(detail);
    symbol.kind = kind;
    symbol.range = range;
    symbol.selection_range = range;
    return symbol;
}

std::vector<DocumentSymbol> member_symbols(const WordLocator& locator, const std::vector<wgsl::StructMember>& members) {
    std::vector<DocumentSymbol> fields;
    for (const auto& member : members) {
        if (!member.name) continue;
        if (const auto range = locator.find(*member.name))
            fields.push_back(make_symbol(*member.name, std::nullopt, SymbolKind::field, *range));
    }
    return fields;
}

std::vector<DocumentSymbol> module_symbols(const wgsl::Module& module, std::string_view text) {
    const WordLocator locator(text);
    std::vector<DocumentSymbol> symbols;
    const auto add = [&](const std::string& name, std::string detail, SymbolKind kind) -> DocumentSymbol* {
        const auto range = locator.find(name);
        if (!range) return nullptr;
        symbols.push_back(make_symbol(name, std::move(detail), kind, *range));
        return &symbols.back();
    };

    for (const auto& entry : module.entry_points) {
        const auto stage = static_cast<std::size_t>(entry.stage);
        const std::string_view attribute = stage < SYMBOL_STAGE_ATTRIBUTES.size() ? SYMBOL_STAGE_ATTRIBUTES[stage] : "";
        add(entry.name, std::string(attribute) + " fn", SymbolKind::function);
    }
    for (const auto& function : module.functions) {
        if (function.name) add(*function.name, "fn", SymbolKind::function);
    }
    for (const auto& type : module.types) {
        const auto* structure = std::get_if<wgsl::StructType>(&type.inner);
        if (!type.name || !structure) continue;
        auto fields = member_symbols(locator, structure->members);
        if (auto* symbol = add(*type.name, "struct", SymbolKind::struct_); symbol && !fields.empty())
            symbol->children = std::move(fields);
    }
    for (const auto& global : module.global_variables) {
        if (!global.name) continue;
        const auto space = static_cast<std::size_t>(global.space);
        add(*global.name, std::string(space < GLOBAL_SYMBOL_DETAILS.size() ? GLOBAL_SYMBOL_DETAILS[space] : "var"),
            SymbolKind::variable);
    }
    for (const auto& constant : module.constants) {
        if (constant.name) add(*constant.name, "const", SymbolKind::constant);
    }
    return symbols;
}

constexpr bool is_ascii_word_byte(char c) { return preprocess::is_identifier_byte(c); }

}  // namespace

std::optional<Range> find_word_range(std::string_view text, std::string_view name) {
    return WordLocator(text).find(name);
}

std::vector<DocumentSymbol> struct_member_symbols(const std::vector<wgsl::StructMember>& members,
                                                  std::string_view text) {
    return member_symbols(WordLocator(text), members);
}

std::vector<DocumentSymbol> symbols_from_text(std::string_view text) {
    std::vector<DocumentSymbol> symbols;
    preprocess::LineReader lines(text);
    std::uint32_t number = 0;
    std::string_view line;
    for (; lines.next(line); ++number) {
        const std::string_view trimmed = preprocess::trim(line);
        std::string_view name;
        std::string_view detail;
        SymbolKind kind{};
        if (trimmed.starts_with("fn ")) {
            const std::string_view rest = trimmed.substr(3);
            name = preprocess::trim(rest.substr(0, rest.find('(')));
            detail = "fn";
            kind = SymbolKind::function;
        } else if (trimmed.starts_with("struct ")) {
            const std::string_view rest = trimmed.substr(7);
            const auto end = std::find_if_not(rest.begin(), rest.end(), is_ascii_word_byte);
            name = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
            detail = "struct";
            kind = SymbolKind::struct_;
        }
        if (name.empty()) continue;
        // The name is part of the line, so it is always found.
        const std::size_t column = line.find(name);
        const Range range{{number, static_cast<std::uint32_t>(column)},
                                    {number, static_cast<std::uint32_t>(column + name.size())}};
        symbols.push_back(make_symbol(std::string(name), std::string(detail), kind, range));
    }
    return symbols;
}

std::vector<DocumentSymbol> document_symbols(const Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return {};
    const auto analysis = workspace.analyses.find(uri);
    if (analysis == workspace.analyses.end() || !analysis->second.module) return symbols_from_text(document->second);
    return module_symbols(*analysis->second.module, document->second);
}

}  // namespace trovik::lsp
