/*
 * Builds the completion list for a cursor position in an open document. `completions` reads the
 * cursor's line, and when the trimmed text before the cursor begins with '#' it answers with
 * directive items only. Otherwise it takes the identifier run that ends at the cursor as the
 * prefix. It then appends matching symbols of the document's analysed module, when the analysis
 * has one, followed by entries from the keyword, built-in and type tables. Module names first pass
 * `writable`, so the front end's internal names are never offered; every item comes from
 * `make_item`.
 */
#include "lsp/completion.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "lsp/line_cursor.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {


CompletionItem make_item(std::string_view label, CompletionItemKind kind, std::optional<std::string> detail = {}) {
    CompletionItem item;
    item.label = std::string(label);
    item.kind = kind;
    item.detail = std::move(detail);
    return item;
}

// The stage as the completion detail spells it, with a capital initial.
std::string_view stage_title(wgsl::ShaderStage stage) {
    switch (stage) {
        case wgsl::ShaderStage::Vertex: return "Vertex";
        case wgsl::ShaderStage::Task: return "Task";
        case wgsl::ShaderStage::Mesh: return "Mesh";
        case wgsl::ShaderStage::Fragment: return "Fragment";
        case wgsl::ShaderStage::Compute: return "Compute";
    }
    // Reached only for a value outside the listed enumerators; the detail then reads "@ fn".
    return "";
}

// A name the user can write: the front end names some of its own types
// with a leading "__" or with template brackets, and those are not offered.
bool writable(std::string_view name) {
    if (name.starts_with("__")) return false;
    // Bytes at or above 0x80 pass, so a name with UTF-8 characters stays offered; any other
    // non-identifier byte, such as '<' of a templated name, rejects the whole name.
    return std::ranges::all_of(name, [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || preprocess::is_identifier_byte(c);
    });
}

// An absent name, as for an unnamed type, global or constant, is never offered.
bool offered(const std::optional<std::string_view>& name, std::string_view prefix) {
    return name && name->starts_with(prefix) && writable(*name);
}

void append_if_named(std::vector<CompletionItem>& items, const std::optional<std::string_view>& name,
                     std::string_view prefix, CompletionItemKind kind, std::optional<std::string> detail = {}) {
    if (offered(name, prefix)) items.push_back(make_item(*name, kind, std::move(detail)));
}

}  // namespace

// Feeds the function detail: arguments "a" and an unnamed one give "fn(a, _)".
std::vector<std::string> argument_names(const wgsl::Module& module, const wgsl::Function& function) {
    std::vector<std::string> names;
    const auto arguments = module.arguments_of(function);
    names.reserve(arguments.size());
    for (const auto& argument : arguments) {
        const std::string_view name = module.name_of(argument);
        names.emplace_back(name.empty() ? "_" : name);
    }
    return names;
}

std::optional<CompletionItem> directive_completion_item(const DirectiveEntry& entry, std::string_view prefix) {
    if (!entry.name.starts_with(prefix)) return std::nullopt;
    // The prefix is matched against the bare name, but the label keeps the '#': prefix "if" gives
    // "#ifdef", "#ifndef" and "#if" in table order, and not "#elif".
    return make_item(fmt::format("#{}", entry.name), CompletionItemKind::keyword, std::string(entry.usage));
}

std::vector<CompletionItem> directive_completions(std::string_view prefix) {
    std::vector<CompletionItem> items;
    for (const auto& entry : DIRECTIVE_COMPLETIONS) {
        if (auto item = directive_completion_item(entry, prefix)) items.push_back(std::move(*item));
    }
    return items;
}

void module_symbol_completions(std::vector<CompletionItem>& items, const wgsl::Module& module,
                               std::string_view prefix) {
    for (const auto& function : module.functions) {
        // Functions with an empty name are skipped, since they cannot be written.
        if (!function.name.empty() && function.name.starts_with(prefix) && writable(function.name)) {
            items.push_back(make_item(function.name, CompletionItemKind::function,
                                      fmt::format("fn({})", fmt::join(argument_names(module, function), ", "))));
        }
    }
    // Entry points are offered apart from `module.functions`, with their stage as detail, e.g.
    // "@Fragment fn".
    for (const auto& entry : module.entry_points) {
        if (entry.name.starts_with(prefix) && writable(entry.name)) {
            items.push_back(make_item(entry.name, CompletionItemKind::function,
                                      fmt::format("@{} fn", stage_title(entry.stage))));
        }
    }
    // Every named, writable type gets the detail "struct", whatever kind of type it is.
    for (const auto& type : module.types) append_if_named(items, type.name, prefix, CompletionItemKind::struct_, "struct");
    for (const auto& global : module.global_variables)
        append_if_named(items, global.name, prefix, CompletionItemKind::variable);
    for (const auto& constant : module.constants)
        append_if_named(items, constant.name, prefix, CompletionItemKind::constant);
}

std::vector<CompletionItem> completions(const Workspace& workspace, std::string_view uri, std::uint32_t line,
                                        std::uint32_t character) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return {};
    const auto text = text_line(document->second, line);
    if (!text) return {};

    // A cursor inside a multi-byte character stands at that character's start.
    const std::size_t cursor = snap_to_char_start(*text, std::min<std::size_t>(character, text->size()));
    const std::string_view head = preprocess::trim(text->substr(0, cursor));
    // For "  #inc" the head is "#inc" and the prefix "inc", which yields only "#include"; no
    // symbols or keywords follow.
    if (!head.empty() && head.front() == '#') return directive_completions(head.substr(1));

    const std::size_t word_start = identifier_run_around(text->substr(0, cursor), cursor).begin;
    // An empty prefix matches every entry, because every name starts with "".
    const std::string_view prefix = text->substr(word_start, cursor - word_start);

    std::vector<CompletionItem> items;
    if (const auto analysis = workspace.analyses.find(uri);
        analysis != workspace.analyses.end() && analysis->second.module) {
        module_symbol_completions(items, *analysis->second.module, prefix);
    }
    for (const auto keyword : WGSL_KEYWORDS) {
        if (keyword.starts_with(prefix)) items.push_back(make_item(keyword, CompletionItemKind::keyword));
    }
    for (const auto& builtin : BUILTIN_FUNCTIONS) {
        if (builtin.name.starts_with(prefix))
            items.push_back(make_item(builtin.name, CompletionItemKind::function, std::string(builtin.signature)));
    }
    for (const auto type_name : WGSL_TYPE_NAMES) {
        if (type_name.starts_with(prefix)) items.push_back(make_item(type_name, CompletionItemKind::type_parameter));
    }
    return items;
}

}  // namespace trovik::lsp
