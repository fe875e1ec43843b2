#pragma once
// Helpers for the WGSL writer tests: format a text through parse, validate
// and write; describe a module's lists as text so that two modules can be
// compared; list a text's comments.

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "wgsl/front_end.h"
#include "wgsl/module_detail.h"

namespace trovik::wgsl::testing {

// The written text, or a line that starts with "error: " when the source
// does not parse, validate or write.
inline std::string format_source(std::string_view source) {
    auto module = parse(source);
    if (!module) return "error: parse: " + module.error().message;
    auto info = validate(*module);
    if (!info) return "error: validate: " + info.error().message;
    auto text = write_wgsl(*module, *info);
    if (!text) return "error: write: " + text.error().message;
    return *text;
}

inline std::string optional_name(const std::optional<std::string>& name) { return name ? *name : "<none>"; }
inline std::string optional_name(const std::optional<std::string_view>& name) {
    return name ? std::string(*name) : "<none>";
}
inline std::string optional_name(std::string_view name) { return name.empty() ? "<none>" : std::string(name); }

// Every list of the module, with names, types (with struct layouts) and
// bindings, one entry per line.
inline std::string module_summary(const Module& m) {
    std::string out;
    for (const Type& t : m.types) {
        out += fmt::format("type {} {}\n", optional_name(t.name), debug_type_inner(m, t.inner));
        if (const auto* s = std::get_if<StructType>(&t.inner)) {
            for (const StructMember& member : s->members) {
                out += fmt::format("  member {} {} @{}\n", optional_name(member.name), member.type, member.offset);
            }
            out += fmt::format("  size {} align {}\n", s->span, s->alignment);
        }
    }
    for (const Constant& c : m.constants) out += fmt::format("const {} {}\n", optional_name(c.name), c.type);
    for (const Override& o : m.overrides) {
        out += fmt::format("override {} {} {}\n", optional_name(o.name), o.type, o.id ? int(*o.id) : -1);
    }
    for (const GlobalVariable& g : m.global_variables) {
        out += fmt::format("var {} space {} access {} type {} binding {}\n", optional_name(g.name), int(g.space),
                           int(g.access), g.type,
                           g.binding ? fmt::format("{}/{}", g.binding->group, g.binding->binding) : "-");
    }
    auto function = [&](const Function& f) {
        out += fmt::format("fn {} -> {}\n", optional_name(f.name), f.result ? int(f.result->type) : -1);
        for (const auto& a : m.arguments_of(f)) out += fmt::format("  arg {} {}\n", optional_name(m.name_of(a)), a.type);
        for (const auto& l : m.local_variables_of(f)) out += fmt::format("  local {} {}\n", optional_name(m.name_of(l)), l.type);
    };
    for (const Function& f : m.functions) function(f);
    for (const EntryPoint& e : m.entry_points) {
        out += fmt::format("entry {} stage {}\n", e.name, int(e.stage));
        function(e.function);
    }
    return out;
}

// The comments of a text as written (line comments without trailing
// blanks), in source order.
inline std::vector<std::string> comment_texts(std::string_view source) {
    std::vector<std::string> out;
    auto module = parse(source);
    if (!module || !module->detail) return out;
    const SyntaxTree& tree = module->detail->tree;
    for (const Comment& c : tree.comments) {
        std::string_view text = tree.text(c.span);
        if (c.kind == CommentKind::Line || c.kind == CommentKind::DocLine) {
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
                text.remove_suffix(1);
            }
        }
        out.emplace_back(text);
    }
    return out;
}

}  // namespace trovik::wgsl::testing
