#pragma once
// What the resolver keeps beside the module lists: the syntax tree the module
// came from, the resolved type of every expression, the declaration every
// identifier refers to, and the values of constant expressions. The
// validator and the writer read it; Module::detail points to it.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "wgsl/constant_value.h"
#include "wgsl/module.h"
#include "wgsl/syntax_tree.h"
#include "wgsl/types.h"

namespace trovik::wgsl {

// When an expression's value is known.
enum class EvaluationStage : std::uint8_t {
    Const,     // at shader-creation time; the value is recorded
    Override,  // at pipeline-creation time (depends on an override)
    Runtime,
};

// What an identifier (a TemplatedIdent of the tree) refers to.
enum class ResolutionKind : std::uint8_t {
    Unresolved,       // not a name use the resolver looked up (or not reached)
    ModuleDecl,       // `index` is the position in SyntaxTree::decls
    Parameter,        // `index` is the function's position in decls, `member` the parameter
    Local,            // `index` is the StmtId of the VarStmt/ValueStmt that declares it
    BuiltinFunction,  // `index` is a builtins::BuiltinFunction
    PredeclaredType,  // a type name such as `vec3f` or `array` (no declaration); `index` is the
                      // type it names, kNoType for a constructor whose type is inferred (`vec3(...)`)
    Enumerant,        // an address space, access mode, texel format, ... name
};

struct Resolution {
    ResolutionKind kind = ResolutionKind::Unresolved;
    std::uint32_t index = 0;
    std::uint32_t member = 0;
};

// A Resolution as ModuleDetail stores it, in 8 bytes: the kind in the low
// four bits of the second word and the member above it.
class PackedResolution {
public:
    // Largest `member` a resolution can hold (the parameter index).
    static constexpr std::uint32_t kMaxMember = (std::uint32_t{1} << 28) - 1;

    PackedResolution() = default;
    explicit PackedResolution(const Resolution& r)
        : index_(r.index), kind_member_(static_cast<std::uint32_t>(r.kind) | r.member << 4) {}
    Resolution get() const {
        return Resolution{static_cast<ResolutionKind>(kind_member_ & 15u), index_, kind_member_ >> 4};
    }

private:
    std::uint32_t index_ = 0;
    std::uint32_t kind_member_ = 0;
};

inline constexpr TypeHandle kNoType = 0xffffffffu;

// Where a module-scope declaration landed in the module lists.
enum class ModuleListKind : std::uint8_t {
    None, Type, Constant, Override, GlobalVariable, Function, EntryPoint
};
struct ModuleListEntry {
    ModuleListKind list = ModuleListKind::None;
    std::uint32_t index = 0;  // index into that list (Type: the TypeHandle)
};

struct ExpressionInfo {
    // Resolved type; `type == kNoType` for expressions that name no value
    // (a type or an enumerant as a template argument, an attribute's
    // `@builtin(position)` name).
    ExpressionType type{kNoType, std::nullopt};
    EvaluationStage stage = EvaluationStage::Runtime;
    // Index into ModuleDetail::constants when stage == Const.
    std::uint32_t constant = kNoConstant;
    static constexpr std::uint32_t kNoConstant = 0xffffffffu;
};

// An ExpressionInfo as ModuleDetail stores it, in 8 bytes. An expression
// with a recorded value keeps only the value's index: its type is the
// value's type and it is never a reference.
class PackedExpressionInfo {
public:
    PackedExpressionInfo() = default;
    // `info.constant`, when set, must index `constants` and hold a value of
    // type `info.type.type`.
    PackedExpressionInfo(const ExpressionInfo& info, const std::deque<ConstantValue>& constants);
    ExpressionInfo get(const std::deque<ConstantValue>& constants) const;
    bool has_constant() const { return (bits_ & kHasConstant) != 0; }
    // The index into ModuleDetail::constants; only when has_constant().
    std::uint32_t constant() const { return slot_; }

private:
    static constexpr std::uint8_t kHasConstant = 1u << 0;
    static constexpr std::uint8_t kReference = 1u << 1;
    static constexpr unsigned kStageShift = 2;  // 2 bits
    static constexpr unsigned kSpaceShift = 4;  // 3 bits; the access mode is in access_

    std::uint32_t slot_ = kNoType;  // the type handle, or the constant's index
    std::uint8_t bits_ = static_cast<std::uint8_t>(EvaluationStage::Runtime) << kStageShift;
    std::uint8_t access_ = 0;
};

inline PackedExpressionInfo::PackedExpressionInfo(const ExpressionInfo& info,
                                                  const std::deque<ConstantValue>& constants) {
    (void)constants;
    bits_ = static_cast<std::uint8_t>(static_cast<unsigned>(info.stage) << kStageShift);
    if (info.constant != ExpressionInfo::kNoConstant) {
        assert(info.constant < constants.size() && constants[info.constant].type == info.type.type &&
               !info.type.is_reference());
        slot_ = info.constant;
        bits_ |= kHasConstant;
        return;
    }
    slot_ = info.type.type;
    if (info.type.reference) {
        bits_ |= static_cast<std::uint8_t>(kReference | static_cast<unsigned>(info.type.reference->space)
                                                            << kSpaceShift);
        access_ = static_cast<std::uint8_t>(info.type.reference->access);
    }
}

inline ExpressionInfo PackedExpressionInfo::get(const std::deque<ConstantValue>& constants) const {
    ExpressionInfo info;
    info.stage = static_cast<EvaluationStage>((bits_ >> kStageShift) & 3u);
    if (bits_ & kHasConstant) {
        info.type.type = constants[slot_].type;
        info.constant = slot_;
        return info;
    }
    info.type.type = slot_;
    if (bits_ & kReference)
        info.type.reference = ReferenceView{static_cast<AddressSpace>((bits_ >> kSpaceShift) & 7u),
                                            static_cast<AccessMode>(access_)};
    return info;
}

// What a use of a function-scope var, let or const gives, by the statement
// that declares it.
struct LocalUse {
    StmtId statement = kNoStmt;
    PackedExpressionInfo use;
};

struct ModuleDetail {
    SyntaxTree tree;
    std::vector<PackedExpressionInfo> expressions;  // parallel to tree.expressions
    std::vector<PackedResolution> identifiers;      // parallel to tree.templated_idents
    std::deque<ConstantValue> constants;            // values of constant expressions
    std::vector<ModuleListEntry> declarations;      // parallel to tree.decls
    // The type each alias declaration names, by declaration, ascending.
    std::vector<std::pair<std::uint32_t, TypeHandle>> alias_types;
    // What a use of a declared name gives: for module-scope var, const and
    // override (parallel to tree.decls; type == kNoType for other
    // declarations) and for function-scope var, let and const statements
    // (ordered by statement, only the statements that declare a name).
    std::vector<PackedExpressionInfo> global_uses;
    std::vector<LocalUse> local_uses;

    ExpressionInfo expression(ExprId id) const {
        return expressions[static_cast<std::uint32_t>(id)].get(constants);
    }
    Resolution resolution(TemplatedIdentId id) const { return identifiers[static_cast<std::uint32_t>(id)].get(); }
    const ConstantValue* constant_of(ExprId id) const {
        const PackedExpressionInfo& info = expressions[static_cast<std::uint32_t>(id)];
        return info.has_constant() ? &constants[info.constant()] : nullptr;
    }
    // The type a TemplatedIdent used as a type names, or kNoType: a
    // predeclared type keeps it in its resolution, a struct or an alias is
    // found by its declaration.
    TypeHandle ident_type(TemplatedIdentId id) const {
        const Resolution r = resolution(id);
        if (r.kind == ResolutionKind::PredeclaredType) return r.index;
        if (r.kind != ResolutionKind::ModuleDecl) return kNoType;
        const ModuleListEntry entry = declarations[r.index];
        if (entry.list == ModuleListKind::Type) return entry.index;
        auto it = std::lower_bound(alias_types.begin(), alias_types.end(), r.index,
                                   [](const std::pair<std::uint32_t, TypeHandle>& a, std::uint32_t d) { return a.first < d; });
        return it != alias_types.end() && it->first == r.index ? it->second : kNoType;
    }
    ExpressionInfo global_use(std::uint32_t decl) const { return global_uses[decl].get(constants); }
    // What a use of the name `statement` declares gives; type == kNoType
    // when the statement declares no name.
    ExpressionInfo local_use(StmtId statement) const {
        auto it = std::lower_bound(local_uses.begin(), local_uses.end(), statement,
                                   [](const LocalUse& u, StmtId s) { return u.statement < s; });
        if (it == local_uses.end() || it->statement != statement) return ExpressionInfo{};
        return it->use.get(constants);
    }
};

}  // namespace trovik::wgsl
