/*
 * Builds the outline of a document. With a module, DeclarationNames finds the preprocessed span of
 * each declared name. SymbolPlacer turns that span into an editor range through source_place when
 * the declaration was written in the document itself; otherwise it falls back to DocumentWords'
 * first whole-word occurrence of the name. module_symbols adds entry points, functions, structs
 * with their fields, globals and then constants, dropping any symbol that cannot be placed.
 * Without a module, symbols_from_text scans for lines beginning with "fn " or "struct ".
 */
#include "lsp/symbols.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>

#include "lsp/line_cursor.h"
#include "lsp/source_map.h"
#include "wgsl/module_detail.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {


bool all_identifier_bytes(std::string_view name) {
    return std::ranges::all_of(name, [](char c) { return preprocess::is_identifier_byte(c); });
}

// Start and end share `line`; column and column + length are narrowed to 32 bits.
Range one_line_range(std::uint32_t line, std::size_t column, std::size_t length) {
    return Range{{line, static_cast<std::uint32_t>(column)}, {line, static_cast<std::uint32_t>(column + length)}};
}

// The lines and words of one text. The first whole-word occurrence of a
// name made of identifier bytes is a whole run of identifier bytes, so one
// pass over the text (made when first needed) finds it for every name at
// once; any other name is searched for directly.
class DocumentWords {
public:
    // text_ is a view, so the text must outlive this object; line_starts_ holds 0 and the byte
    // after every "\n".
    explicit DocumentWords(std::string_view text) : text_(text) {
        line_starts_.push_back(0);
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            line_starts_.push_back(at + 1);
    }

    std::optional<Range> first_occurrence(std::string_view name) const {
        // An empty name, or one spanning lines, cannot yield a one-line range.
        if (name.empty() || name.find('\n') != std::string_view::npos) return std::nullopt;
        // A name with a non-identifier byte is never a single run, so the index cannot hold it.
        if (!all_identifier_bytes(name)) return search(name);
        // The index is built on the first identifier lookup only, which is why indexed_ and
        // first_run_ are mutable.
        if (!indexed_) index_words();
        // The index keys only complete runs, so a hit is already bounded by non-identifier bytes
        // or the ends of the text.
        const auto found = first_run_.find(name);
        if (found == first_run_.end()) return std::nullopt;
        return range_at(found->second, name.size());
    }

    // Text line `number` without its line end; empty past the last line.
    std::string_view line(std::uint32_t number) const {
        if (number >= line_starts_.size()) return {};
        const std::size_t start = line_starts_[number];
        // The end excludes the "\n"; the last line runs to the end of the text.
        const std::size_t end = number + 1 < line_starts_.size() ? line_starts_[number + 1] - 1 : text_.size();
        std::string_view line = text_.substr(start, end - start);
        if (number + 1 < line_starts_.size() && line.ends_with('\r')) line.remove_suffix(1);
        return line;
    }

private:
    void index_words() const {
        indexed_ = true;
        for (std::size_t at = 0; at < text_.size();) {
            if (!preprocess::is_identifier_byte(text_[at])) {
                ++at;
                continue;
            }
            std::size_t end = at + 1;
            while (end < text_.size() && preprocess::is_identifier_byte(text_[end])) ++end;
            // emplace leaves an existing key alone, so a repeated word keeps the offset of its
            // first run.
            first_run_.emplace(text_.substr(at, end - at), at);
            at = end;
        }
    }

    std::optional<Range> search(std::string_view name) const {
        // Byte length of the name's first character: the step after a rejected hit.
        const auto lead = static_cast<unsigned char>(name.front());
        // For example, a lead byte of 0xE2 gives a step of 3, so the next find starts past the
        // whole first character.
        const std::size_t step = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        for (std::size_t at = text_.find(name); at != std::string_view::npos; at = text_.find(name, at + step)) {
            const std::size_t end = at + name.size();
            const bool starts_word = at == 0 || !preprocess::is_identifier_byte(text_[at - 1]);
            const bool ends_word = end == text_.size() || !preprocess::is_identifier_byte(text_[end]);
            // A hit touching an identifier byte on either side is part of a longer word and is
            // skipped.
            if (starts_word && ends_word) return range_at(at, name.size());
        }
        return std::nullopt;
    }

    Range range_at(std::size_t offset, std::size_t length) const {
        const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
        // upper_bound finds the first line starting after `offset`; the one before it holds the
        // offset, and the column is the byte distance from that line's start.
        const std::size_t line = static_cast<std::size_t>(next - line_starts_.begin()) - 1;
        return one_line_range(static_cast<std::uint32_t>(line), offset - line_starts_[line], length);
    }

    std::string_view text_;
    std::vector<std::size_t> line_starts_;
    mutable bool indexed_ = false;
    // The keys are views into text_, mapping each word to the offset of its first run.
    mutable std::unordered_map<std::string_view, std::size_t> first_run_;
};

// Where the module's declarations were written: the span of each item's
// name in the preprocessed text, by module list.
struct DeclarationNames {
    std::vector<std::optional<wgsl::Span>> entry_points;
    std::vector<std::optional<wgsl::Span>> functions;
    std::vector<std::optional<wgsl::Span>> globals;
    std::vector<std::optional<wgsl::Span>> constants;
    std::vector<std::optional<std::uint32_t>> struct_decls;  // by type handle: index into tree.decls

    // Each list is sized to its module list, so every in-range index has a slot; without detail
    // all slots stay empty.
    explicit DeclarationNames(const wgsl::Module& module)
        : entry_points(module.entry_points.size()),
          functions(module.functions.size()),
          globals(module.global_variables.size()),
          constants(module.constants.size()),
          struct_decls(module.types.size()) {
        if (!module.detail) return;
        const wgsl::ModuleDetail& detail = *module.detail;
        const wgsl::SyntaxTree& tree = detail.tree;
        // Walks the parallel decls and declarations arrays only as far as the shorter one.
        for (std::size_t index = 0; index < tree.decls.size() && index < detail.declarations.size(); ++index) {
            const auto name = name_of(tree.decls[index].node);
            if (!name) continue;
            const wgsl::ModuleListEntry& entry = detail.declarations[index];
            switch (entry.list) {
                case wgsl::ModuleListKind::EntryPoint: set(entry_points, entry.index, *name); break;
                case wgsl::ModuleListKind::Function: set(functions, entry.index, *name); break;
                case wgsl::ModuleListKind::GlobalVariable: set(globals, entry.index, *name); break;
                case wgsl::ModuleListKind::Constant: set(constants, entry.index, *name); break;
                // For types, only struct declarations are recorded, as their index in tree.decls,
                // so member_symbols can later read their members.
                case wgsl::ModuleListKind::Type:
                    if (std::holds_alternative<wgsl::StructDecl>(tree.decls[index].node) &&
                        entry.index < struct_decls.size()) {
                        struct_decls[entry.index] = static_cast<std::uint32_t>(index);
                    }
                    break;
                default: break;
            }
        }
    }

private:
    static std::optional<wgsl::Span> name_of(const wgsl::GlobalDeclNode& node) {
        return std::visit(
            [](const auto& decl) -> std::optional<wgsl::Span> {
                // The requires check is resolved at compile time: a declaration kind without a
                // `name` member gives nothing.
                if constexpr (requires { decl.name; }) {
                    if (!decl.name.empty()) return decl.name.span;
                }
                return std::nullopt;
            },
            node);
    }
    static void set(std::vector<std::optional<wgsl::Span>>& list, std::uint32_t index, wgsl::Span span) {
        // An out-of-range list index is ignored instead of growing the list.
        if (index < list.size()) list[index] = span;
    }
};

// Places symbols in the editor text: a declaration written in the document
// itself at its declaration, any other name (a declaration of an included
// file) at its first whole-word occurrence.
class SymbolPlacer {
public:
    SymbolPlacer(const DocumentAnalysis& analysis, std::string_view text)
        : words_(text), map_(analysis.source_map()) {
        // lines_ exists only when the tree keeps its source text; without it every place falls
        // back to the word search.
        if (analysis.module && analysis.module->detail && analysis.module->detail->tree.source) {
            lines_.emplace(analysis.module->detail->tree.source_text());
        }
    }

    std::optional<Range> place(std::string_view name, std::optional<wgsl::Span> declaration) const {
        if (declaration && lines_) {
            // Only a place written in the document itself is used; one reached through an #include
            // falls back to the word search below.
            if (const auto at = source_place(map_, *lines_, declaration->start); at && at->in_document) {
                const std::string_view line = words_.line(at->line);
                std::optional<std::size_t> column;
                // The known column is used only when a whole-word search of the rest of the line
                // finds the name right at its start.
                if (at->column && find_whole_word(line.substr(std::min<std::size_t>(*at->column, line.size())),
                                                  name) == 0) {
                    column = at->column;
                } else {
                    // Without a column (an expanded line), or with a mismatch, the name is looked
                    // for anywhere on that line.
                    column = find_whole_word(line, name);
                }
                if (column) return one_line_range(at->line, *column, name.size());
            }
        }
        // Also reached when the name is not on the mapped line.
        return words_.first_occurrence(name);
    }

private:
    DocumentWords words_;
    SourceMap map_;
    std::optional<OutputLines> lines_;
};

DocumentSymbol make_symbol(std::string name, std::optional<std::string> detail, SymbolKind kind,
                           const Range& range) {
    DocumentSymbol symbol;
    symbol.name = std::move(name);
    symbol.detail = std::move(detail);
    symbol.kind = kind;
    symbol.range = range;
    // The selection range is the same as the range.
    symbol.selection_range = range;
    return symbol;
}

// The field symbols of one struct; `declaration` is its StructDecl when the
// module keeps it.
std::vector<DocumentSymbol> member_symbols(const SymbolPlacer& placer, const std::vector<wgsl::StructMember>& members,
                                           const wgsl::SyntaxTree* tree, const wgsl::StructDecl* declaration) {
    std::span<const wgsl::StructMemberDecl> written;
    // Written members are matched to the module's members by position; without a tree and a
    // declaration every member uses the word search.
    if (tree && declaration) written = tree->list(declaration->members);
    std::vector<DocumentSymbol> fields;
    for (std::size_t index = 0; index < members.size(); ++index) {
        const auto& member = members[index];
        // Unnamed members give no symbol, and neither does a member that cannot be placed.
        if (!member.name) continue;
        std::optional<wgsl::Span> name_span;
        if (index < written.size()) name_span = written[index].name.span;
        if (const auto range = placer.place(*member.name, name_span))
            fields.push_back(make_symbol(*member.name, std::nullopt, SymbolKind::field, *range));
    }
    return fields;
}

std::vector<DocumentSymbol> module_symbols(const DocumentAnalysis& analysis, std::string_view text) {
    // Requires analysis.module to be set; document_symbols checks this before calling.
    const wgsl::Module& module = *analysis.module;
    const SymbolPlacer placer(analysis, text);
    const DeclarationNames names(module);
    const wgsl::SyntaxTree* tree = module.detail ? &module.detail->tree : nullptr;
    std::vector<DocumentSymbol> symbols;
    // The returned pointer is valid only until the next push_back, so it is used at once.
    const auto add = [&](const std::string& name, std::optional<wgsl::Span> declaration, std::string detail,
                         SymbolKind kind) -> DocumentSymbol* {
        const auto range = placer.place(name, declaration);
        if (!range) return nullptr;
        symbols.push_back(make_symbol(name, std::move(detail), kind, *range));
        return &symbols.back();
    };

    for (std::size_t index = 0; index < module.entry_points.size(); ++index) {
        const auto& entry = module.entry_points[index];
        const auto stage = static_cast<std::size_t>(entry.stage);
        // A stage outside the table gives an empty attribute, so the detail is " fn".
        const std::string_view attribute = stage < SYMBOL_STAGE_ATTRIBUTES.size() ? SYMBOL_STAGE_ATTRIBUTES[stage] : "";
        add(std::string(entry.name), names.entry_points[index], std::string(attribute) + " fn", SymbolKind::function);
    }
    for (std::size_t index = 0; index < module.functions.size(); ++index) {
        const auto& function = module.functions[index];
        if (!function.name.empty()) add(std::string(function.name), names.functions[index], "fn", SymbolKind::function);
    }
    for (std::size_t handle = 0; handle < module.types.size(); ++handle) {
        const auto& type = module.types[handle];
        const auto* structure = std::get_if<wgsl::StructType>(&type.inner);
        if (!type.name || !structure) continue;
        std::optional<wgsl::StructDecl> declaration;
        std::optional<wgsl::Span> name_span;
        // The StructDecl lookup runs only when DeclarationNames recorded one and the tree is
        // present.
        if (const auto decl = names.struct_decls[handle]; decl && tree) {
            declaration = std::get<wgsl::StructDecl>(tree->decls[*decl].node);
            name_span = declaration->name.span;
        }
        // Fields are built before the struct is added; an unplaced struct drops them, and an empty
        // list is not attached.
        auto fields = member_symbols(placer, structure->members, tree, declaration ? &*declaration : nullptr);
        if (auto* symbol = add(*type.name, name_span, "struct", SymbolKind::struct_); symbol && !fields.empty())
            symbol->children = std::move(fields);
    }
    for (std::size_t index = 0; index < module.global_variables.size(); ++index) {
        const auto& global = module.global_variables[index];
        if (!global.name) continue;
        const auto space = static_cast<std::size_t>(global.space);
        add(std::string(*global.name), names.globals[index],
            std::string(space < GLOBAL_SYMBOL_DETAILS.size() ? GLOBAL_SYMBOL_DETAILS[space] : "var"),
            SymbolKind::variable);
    }
    for (std::size_t index = 0; index < module.constants.size(); ++index) {
        const auto& constant = module.constants[index];
        if (constant.name) add(std::string(*constant.name), names.constants[index], "const", SymbolKind::constant);
    }
    return symbols;
}

constexpr bool is_ascii_word_byte(char c) { return preprocess::is_identifier_byte(c); }

}  // namespace

std::optional<Range> find_word_range(std::string_view text, std::string_view name) {
    // Each call builds a new DocumentWords, so every call scans the text again.
    return DocumentWords(text).first_occurrence(name);
}

std::vector<DocumentSymbol> struct_member_symbols(const std::vector<wgsl::StructMember>& members,
                                                  std::string_view text) {
    // An empty analysis gives SymbolPlacer no lines_, so each field is placed by its first
    // whole-word occurrence.
    const DocumentAnalysis nothing_analysed;
    return member_symbols(SymbolPlacer(nothing_analysed, text), members, nullptr, nullptr);
}

std::vector<DocumentSymbol> symbols_from_text(std::string_view text) {
    std::vector<DocumentSymbol> symbols;
    preprocess::LineReader lines(text);
    std::uint32_t number = 0;
    std::string_view line;
    // `number` advances for every line read, including skipped ones, so it stays the 0-based line
    // number.
    for (; lines.next(line); ++number) {
        const std::string_view trimmed = preprocess::trim(line);
        std::string_view name;
        std::string_view detail;
        SymbolKind kind{};
        if (trimmed.starts_with("fn ")) {
            const std::string_view rest = trimmed.substr(3);
            // The name runs up to "(" and is trimmed; "fn main() {" gives "main", and with no "("
            // the whole rest is taken.
            name = preprocess::trim(rest.substr(0, rest.find('(')));
            detail = "fn";
            kind = SymbolKind::function;
        } else if (trimmed.starts_with("struct ")) {
            const std::string_view rest = trimmed.substr(7);
            // The struct name is the run of identifier bytes after "struct "; a line with none
            // gives an empty name and is skipped.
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
    // An open document without an analysis, or whose analysis has no module, gets the text
    // outline.
    if (analysis == workspace.analyses.end() || !analysis->second.module) return symbols_from_text(document->second);
    return module_symbols(analysis->second, document->second);
}

}  // namespace trovik::lsp
