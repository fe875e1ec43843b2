/*
 * Answers a hover request by taking the identifier under the cursor on the open document's line
 * and describing it as Markdown with WGSL code blocks. compute_hover reads the line, snaps the
 * cursor to a character start and widens it to the identifier run. It then tries a member access
 * resolved through the base expression's type (typed_member) before a name-only search of the
 * analysed module (lookup). lookup searches a fixed order and the first match wins. type_name
 * renders type handles, recursing into array elements, and every text builder here uses it.
 */
#include "lsp/hover.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "lsp/line_cursor.h"
#include "lsp/member_access.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {

// Merges several lambdas into one visitor, so std::visit in type_name can pick an overload per
// alternative, with a generic lambda catching the rest.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Deduction guide: lets Overloaded{...} take its base classes from the lambda types it is built
// from.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Type, member, global variable and constant names: none is unnamed.
bool named(const std::optional<std::string_view>& name, std::string_view word) { return name && *name == word; }
// Function, argument and local variable names: an empty one is unnamed.
bool named(std::string_view name, std::string_view word) { return !name.empty() && name == word; }
// Arguments use "_" and functions "?" as the placeholder for an empty name.
std::string_view name_or(std::string_view name, std::string_view unnamed) { return name.empty() ? unnamed : name; }

// Appends in argument order; an argument named uv of type vec2<f32> becomes "uv: vec2<f32>", and
// an unnamed one "_: vec2<f32>".
void push_typed_arguments(std::vector<std::string>& out, std::span<const wgsl::FunctionArgument> arguments,
                          const wgsl::Module& module) {
    for (const auto& argument : arguments)
        out.push_back(fmt::format("{}: {}", name_or(module.name_of(argument), "_"), type_name(module, argument.type)));
}

// "(args) -> result" as a signature shows it, without the leading name.
std::string signature_tail(const wgsl::Module& module, const wgsl::Function& function) {
    std::string result;
    // Stays empty for a function without a result, so one f32 argument gives "(a: f32)", or "(a:
    // f32) -> f32" when it returns f32.
    if (function.result) result = fmt::format(" -> {}", type_name(module, function.result->type));
    return fmt::format("({}){}", fmt::join(typed_arguments(module.arguments_of(function), module), ", "), result);
}

std::string_view address_space_name(wgsl::AddressSpace space) {
    // The cast relies on the enum's underlying values following the table order; any value past
    // the table shows as "other".
    const auto index = static_cast<std::size_t>(space);
    return index < ADDRESS_SPACE_NAMES.size() ? ADDRESS_SPACE_NAMES[index] : "other";
}

// Takes the table as a parameter so one lookup serves both HOVER_STAGE_NAMES and
// SCOPE_STAGE_NAMES; an out-of-range stage gives "unknown".
std::string_view stage_name(const std::array<std::string_view, 5>& table, wgsl::ShaderStage stage) {
    const auto index = static_cast<std::size_t>(stage);
    return index < table.size() ? table[index] : "unknown";
}

std::string struct_text(const wgsl::Module& module, std::string_view name, const wgsl::StructType& type) {
    // Doubled braces are fmt escapes for literal "{" and "}" in the struct text.
    std::string text = fmt::format("```wgsl\nstruct {} {{\n", name);
    for (const auto& member : type.members) {
        // Each member line carries its byte offset as a trailing WGSL comment; an unnamed member
        // prints as "_".
        text += fmt::format("    {}: {},  // offset: {}\n", member.name.value_or("_"), type_name(module, member.type),
                            member.offset);
    }
    // The size shown is the struct type's span field.
    text += fmt::format("}}\n```\nSize: {} bytes", type.span);
    return text;
}

std::string global_text(const wgsl::Module& module, std::string_view word, const wgsl::GlobalVariable& global) {
    std::string text =
        fmt::format("```wgsl\nvar<{}> {}: {}\n```", address_space_name(global.space), word, type_name(module, global.type));
    // The group and binding line is added only when the global has a binding; otherwise the hover
    // is the declaration alone.
    if (global.binding) text += fmt::format("\n\n@group({}) @binding({})", global.binding->group, global.binding->binding);
    return text;
}

std::string member_text(const wgsl::Module& module, std::string_view word, const wgsl::Type& type,
                        const wgsl::StructMember& member) {
    // The enclosing struct is named by its type's name, or "?" when it has none.
    return fmt::format("```wgsl\n{}: {}\n```\n\nfield of `struct {}` (offset {})", word,
                       type_name(module, member.type), type.name.value_or("?"), member.offset);
}

// The member of the struct that the expression before the "." has as its
// type, when the word is such a member.
std::optional<std::string> typed_member(const DocumentAnalysis& analysis, std::uint32_t line, std::uint32_t column,
                                        std::string_view word) {
    // Yields the struct type handle and member index only when the word follows a "." whose base
    // expression resolves to a struct.
    const auto access = member_access_at(analysis, line, column, word);
    if (!access) return std::nullopt;
    const wgsl::Module& module = *analysis.module;
    const wgsl::Type& type = module.types[access->structure];
    // Relies on access->structure naming a StructType; std::get throws std::bad_variant_access for
    // any other alternative.
    const auto& members = std::get<wgsl::StructType>(type.inner).members;
    return member_text(module, word, type, members[access->member]);
}

// Name-only search in a fixed order, returning the first match: a global and a parameter both
// named x show the global, because globals come before locals.
std::optional<std::string> lookup(const wgsl::Module& module, std::string_view word) {
    for (const auto& entry : module.entry_points) {
        if (entry.name == word) {
            return fmt::format("```wgsl\n@{}\nfn {}{}\n```", stage_name(HOVER_STAGE_NAMES, entry.stage), word,
                               signature_tail(module, entry.function));
        }
    }
    for (const auto& function : module.functions) {
        if (named(function.name, word)) return fmt::format("```wgsl\nfn {}{}\n```", word, signature_tail(module, function));
    }
    for (const auto& type : module.types) {
        // A named type whose inner is not a struct gives no hover here; the search goes on to
        // later types and categories.
        if (!named(type.name, word)) continue;
        if (const auto* structure = std::get_if<wgsl::StructType>(&type.inner))
            return struct_text(module, word, *structure);
    }
    for (const auto& global : module.global_variables) {
        if (named(global.name, word)) return global_text(module, word, global);
    }
    for (const auto& constant : module.constants) {
        if (named(constant.name, word))
            return fmt::format("```wgsl\nconst {}: {}\n```", word, type_name(module, constant.type));
    }
    for (const auto& function : module.functions) {
        // Parameters and locals are searched across every function in module order, not the one
        // under the cursor, so the first function holding the name wins.
        if (auto text = hover_local(module, module.arguments_of(function), module.local_variables_of(function), word))
            return fmt::format("{}\n\nin `fn {}`", *text, name_or(function.name, "?"));
    }
    for (const auto& entry : module.entry_points) {
        // Entry point parameters and locals come only after all ordinary functions, and their
        // scope line uses SCOPE_STAGE_NAMES, where an unlisted stage reads "entry".
        if (auto text = hover_local(module, module.arguments_of(entry.function),
                                    module.local_variables_of(entry.function), word))
            return fmt::format("{}\n\nin `@{} fn {}`", *text, stage_name(SCOPE_STAGE_NAMES, entry.stage), entry.name);
    }
    // Last resort: any struct member with this name, in type order, used when no typed member
    // access was found.
    for (const auto& type : module.types) {
        const auto* structure = std::get_if<wgsl::StructType>(&type.inner);
        if (!structure) continue;
        for (const auto& member : structure->members) {
            if (named(member.name, word)) return member_text(module, word, type, member);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string scalar_name(wgsl::Scalar scalar) {
    using wgsl::ScalarKind;
    // Only 4-byte integers, 2- and 4-byte floats and bool get WGSL names; for example a Sint of
    // width 8 breaks out of the switch and falls to debug_scalar.
    switch (scalar.kind) {
        case ScalarKind::Sint:
            if (scalar.width == 4) return "i32";
            break;
        case ScalarKind::Uint:
            if (scalar.width == 4) return "u32";
            break;
        case ScalarKind::Float:
            if (scalar.width == 2) return "f16";
            if (scalar.width == 4) return "f32";
            break;
        case ScalarKind::Bool: return "bool";
        default: break;
    }
    return wgsl::debug_scalar(scalar);
}

std::string type_name(const wgsl::Module& module, wgsl::TypeHandle handle) {
    // A handle past the type table renders as "?" rather than indexing out of range.
    if (handle >= module.types.size()) return "?";
    const wgsl::Type& type = module.types[handle];
    // Any type with a name, such as a struct, is shown by that name and never expanded.
    if (type.name) return *type.name;
    return std::visit(
        Overloaded{
            [](const wgsl::ScalarType& t) { return scalar_name(t.scalar); },
            [](const wgsl::VectorType& t) { return fmt::format("vec{}<{}>", unsigned{t.size}, scalar_name(t.scalar)); },
            [](const wgsl::MatrixType& t) {
                // Columns come before rows: 4 columns and 3 rows of f32 give "mat4x3<f32>".
                return fmt::format("mat{}x{}<{}>", unsigned{t.columns}, unsigned{t.rows}, scalar_name(t.scalar));
            },
            [&](const wgsl::ArrayType& t) {
                // A constant-sized array of 4 u32 gives "array<u32, 4>"; any other size form
                // prints as "array<u32>".
                if (const auto* constant = std::get_if<wgsl::ArraySizeConstant>(&t.size))
                    return fmt::format("array<{}, {}>", type_name(module, t.element), constant->count);
                return fmt::format("array<{}>", type_name(module, t.element));
            },
            [&](const auto&) { return wgsl::debug_type_inner(module, type.inner); },
        },
        type.inner);
}

std::vector<std::string> typed_arguments(std::span<const wgsl::FunctionArgument> arguments,
                                         const wgsl::Module& module) {
    // Reserves one slot per argument, then fills it through push_typed_arguments.
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    push_typed_arguments(texts, arguments, module);
    return texts;
}

std::optional<std::string> hover_local(const wgsl::Module& module,
                                       std::span<const wgsl::FunctionArgument> arguments,
                                       std::span<const wgsl::LocalVariable> locals, std::string_view word) {
    // Parameters are checked before locals, so a parameter and a local sharing a name show as the
    // parameter.
    for (const auto& argument : arguments) {
        if (named(module.name_of(argument), word))
            return fmt::format("```wgsl\n{}: {}  // parameter\n```", word, type_name(module, argument.type));
    }
    for (const auto& local : locals) {
        if (named(module.name_of(local), word))
            return fmt::format("```wgsl\nvar {}: {}  // local\n```", word, type_name(module, local.type));
    }
    return std::nullopt;
}

std::optional<Hover> compute_hover(const Workspace& workspace, std::string_view uri, std::uint32_t line,
                                             std::uint32_t character) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return std::nullopt;
    const auto text = text_line(document->second, line);
    // The character is used as a byte offset; a cursor at or past the line's end gives no hover,
    // even just after a word.
    if (!text || character >= text->size()) return std::nullopt;

    // A cursor on the space right after "foo" still yields "foo": the run extends left over
    // identifier bytes, and the right edge stops at the space.
    const auto run = identifier_run_around(*text, snap_to_char_start(*text, character));
    if (run.empty()) return std::nullopt;
    const auto analysis = workspace.analyses.find(uri);
    // The analysis is checked only after the word is found; without a module there is nothing to
    // describe.
    if (analysis == workspace.analyses.end() || !analysis->second.module) return std::nullopt;

    const std::string_view word = text->substr(run.begin, run.end - run.begin);
    // The member lookup gets the word's first byte as its column, not the cursor's.
    auto value = typed_member(analysis->second, line, static_cast<std::uint32_t>(run.begin), word);
    if (!value) value = lookup(*analysis->second.module, word);
    if (!value) return std::nullopt;
    Hover hover;
    hover.contents.kind = MarkupKind::markdown;
    hover.contents.value = std::move(*value);
    return hover;
}

}  // namespace trovik::lsp
