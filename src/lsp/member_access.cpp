/*
 * Finds which struct member a `base.member` word names, using the type the analysis resolved for
 * the base expression, then maps that member back to the span of its name in the struct's
 * declaration. member_access_at turns the editor position into an offset in the preprocessed text
 * through the analysis's source map, scans the syntax tree for a member expression starting there
 * with the same text, and looks the word up in the struct behind the base's type.
 * member_declaration walks the module's declaration list in step with the tree's declarations to
 * find the struct declared under that type handle.
 */
#include "lsp/member_access.h"

#include <variant>

#include "wgsl/module_detail.h"

namespace trovik::lsp {
namespace {

// The struct that an expression of this type gives access to: the type
// itself, or what a pointer points at.
const wgsl::StructType* struct_behind(const wgsl::Module& module, wgsl::TypeHandle type) {
    // An out-of-range handle gives nothing instead of indexing past the type table.
    if (type >= module.types.size()) return nullptr;
    const wgsl::TypeInner* inner = &module.types[type].inner;
    // Only one level of pointer is looked through: a pointer to a pointer leaves `inner` on a
    // pointer, so the result is null.
    if (const auto* pointer = std::get_if<wgsl::PointerType>(inner)) {
        if (pointer->base >= module.types.size()) return nullptr;
        inner = &module.types[pointer->base].inner;
    }
    return std::get_if<wgsl::StructType>(inner);
}

// No bounds check here: it is only called after struct_behind succeeded for the same type, so both
// the type and a pointer's base are in range.
wgsl::TypeHandle struct_handle(const wgsl::Module& module, wgsl::TypeHandle type) {
    if (const auto* pointer = std::get_if<wgsl::PointerType>(&module.types[type].inner)) return pointer->base;
    return type;
}

}  // namespace

std::optional<MemberAccess> member_access_at(const DocumentAnalysis& analysis, std::uint32_t line,
                                             std::uint32_t column, std::string_view word) {
    if (!analysis.module || !analysis.module->detail) return std::nullopt;
    const wgsl::Module& module = *analysis.module;
    const wgsl::ModuleDetail& detail = *module.detail;
    const wgsl::SyntaxTree& tree = detail.tree;
    if (!tree.source) return std::nullopt;
    const OutputLines lines(tree.source_text());
    const auto offset = output_offset(analysis.source_map(), lines, line, column);
    if (!offset) return std::nullopt;

    // The first expression matching both offset and text decides: if its base has no struct with
    // that member, the search ends with nothing rather than trying later expressions.
    for (std::uint32_t i = 0; i < tree.expressions.size(); ++i) {
        const wgsl::Expression expression = tree.expr(wgsl::ExprId{i});
        const auto* access = std::get_if<wgsl::MemberExpr>(&expression.node);
        if (!access || access->member.span.start != *offset || tree.text(access->member) != word) continue;
        const auto base = static_cast<std::uint32_t>(access->base);
        // The detail's expression table may be shorter than the tree's; a base outside it gives
        // nothing.
        if (base >= detail.expressions.size()) return std::nullopt;
        const wgsl::TypeHandle type = detail.expression(access->base).type.type;
        const wgsl::StructType* structure = struct_behind(module, type);
        if (!structure) return std::nullopt;
        for (std::uint32_t index = 0; index < structure->members.size(); ++index) {
            if (structure->members[index].name == word) {
                return MemberAccess{.structure = struct_handle(module, type), .member = index};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<wgsl::Span> member_declaration(const wgsl::Module& module, const MemberAccess& access) {
    if (!module.detail) return std::nullopt;
    const wgsl::ModuleDetail& detail = *module.detail;
    const wgsl::SyntaxTree& tree = detail.tree;
    // Entry `index` of the module's declaration list describes declaration `index` of the tree, so
    // both are walked together and the shorter one bounds the loop.
    for (std::size_t index = 0; index < tree.decls.size() && index < detail.declarations.size(); ++index) {
        const wgsl::ModuleListEntry& entry = detail.declarations[index];
        if (entry.list != wgsl::ModuleListKind::Type || entry.index != access.structure) continue;
        const wgsl::GlobalDecl decl = tree.decls[index];
        const auto* structure = std::get_if<wgsl::StructDecl>(&decl.node);
        // The first entry registered under the struct's handle decides, even when it is not a
        // struct declaration.
        if (!structure) return std::nullopt;
        const auto members = tree.list(structure->members);
        // The member index from the resolved struct type is used as a position in the
        // declaration's member list, so both must list members in the same order.
        if (access.member >= members.size()) return std::nullopt;
        return members[access.member].name.span;
    }
    return std::nullopt;
}

}  // namespace trovik::lsp
