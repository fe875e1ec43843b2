#pragma once
// What the resolver keeps beside the module lists: the syntax tree the module
// came from, the resolved type of every expression, the declaration every
// identifier refers to, and the values of constant expressions. The
// validator and the writer read it; Module::detail points to it.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "wgsl/constant_table.h"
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

// A Resolution in 8 bytes, as ModuleDetail keeps one that does not fit in
// a CompactResolution: the kind in the low four bits of the second word
// and the member above it.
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

// A Resolution in one 32-bit word, as ModuleDetail stores one per
// identifier: the kind in the low three bits, then for a parameter its
// index (5 bits) and the function's declaration (24 bits), for the other
// kinds the index (29 bits; all ones stands for 0xffffffff). A resolution
// that does not fit is kept in an overflow list of PackedResolution, and
// the word holds its position there.
class CompactResolution {
public:
    CompactResolution() = default;  // Unresolved
    CompactResolution(const Resolution& r, std::vector<PackedResolution>& overflow);
    Resolution get(const std::vector<PackedResolution>& overflow) const;

private:
    static constexpr std::uint32_t kOverflow = 7;  // a kind value no resolution has
    static constexpr unsigned kPayloadShift = 3;
    static constexpr std::uint32_t kIndexMask = (std::uint32_t{1} << 29) - 1;
    static constexpr unsigned kMemberBits = 5;
    static constexpr std::uint32_t kMemberMask = (std::uint32_t{1} << kMemberBits) - 1;
    static constexpr std::uint32_t kParameterIndexMask = (std::uint32_t{1} << 24) - 1;

    std::uint32_t word_ = 0;
};

inline CompactResolution::CompactResolution(const Resolution& r, std::vector<PackedResolution>& overflow) {
    const auto kind = static_cast<std::uint32_t>(r.kind);
    if (r.kind == ResolutionKind::Parameter) {
        if (r.member <= kMemberMask && r.index <= kParameterIndexMask) {
            word_ = kind | (r.member | r.index << kMemberBits) << kPayloadShift;
            return;
        }
    } else if (r.member == 0 && (r.index < kIndexMask || r.index == 0xffffffffu)) {
        word_ = kind | (r.index & kIndexMask) << kPayloadShift;
        return;
    }
    assert(overflow.size() <= kIndexMask);
    word_ = kOverflow | static_cast<std::uint32_t>(overflow.size()) << kPayloadShift;
    overflow.push_back(PackedResolution(r));
}

inline Resolution CompactResolution::get(const std::vector<PackedResolution>& overflow) const {
    const std::uint32_t kind = word_ & 7u;
    const std::uint32_t payload = word_ >> kPayloadShift;
    if (kind == kOverflow) return overflow[payload].get();
    if (kind == static_cast<std::uint32_t>(ResolutionKind::Parameter))
        return Resolution{ResolutionKind::Parameter, payload >> kMemberBits, payload & kMemberMask};
    return Resolution{static_cast<ResolutionKind>(kind), payload == kIndexMask ? 0xffffffffu : payload, 0};
}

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

// An ExpressionInfo in 8 bytes, as ModuleDetail keeps one that does not
// fit in a CompactExpressionInfo. An expression with a recorded value keeps
// only the value's index: its type is the value's type and it is never a
// reference.
class PackedExpressionInfo {
public:
    PackedExpressionInfo() = default;
    // `info.constant`, when set, must index `constants` and hold a value of
    // type `info.type.type`.
    PackedExpressionInfo(const ExpressionInfo& info, const ConstantTable& constants);
    ExpressionInfo get(const ConstantTable& constants) const;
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
                                                  const ConstantTable& constants) {
    (void)constants;
    bits_ = static_cast<std::uint8_t>(static_cast<unsigned>(info.stage) << kStageShift);
    if (info.constant != ExpressionInfo::kNoConstant) {
        assert(info.constant < constants.size() && constants.type(info.constant) == info.type.type &&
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

inline ExpressionInfo PackedExpressionInfo::get(const ConstantTable& constants) const {
    ExpressionInfo info;
    info.stage = static_cast<EvaluationStage>((bits_ >> kStageShift) & 3u);
    if (bits_ & kHasConstant) {
        info.type.type = constants.type(slot_);
        info.constant = slot_;
        return info;
    }
    info.type.type = slot_;
    if (bits_ & kReference)
        info.type.reference = ReferenceView{static_cast<AddressSpace>((bits_ >> kSpaceShift) & 7u),
                                            static_cast<AccessMode>(access_)};
    return info;
}

// An ExpressionInfo in one 32-bit word, as ModuleDetail stores one per
// expression and per declared name. Bit 0 set: a Const value recorded at
// the constant index in bits 1..31. Otherwise bits 1-2 hold the stage,
// bit 3 says a reference, bits 4-6 its address space, bits 7-8 its access
// mode, and bits 9..31 the type handle (all ones stands for kNoType). An
// info that does not fit (a large type handle, a recorded value of another
// stage) is kept in an overflow list of PackedExpressionInfo: then the
// stage bits hold 3 and bits 3..31 its position there.
class CompactExpressionInfo {
public:
    CompactExpressionInfo() = default;  // a runtime expression of no type
    // `info.constant`, when set, must index `constants` and hold a value of
    // type `info.type.type`.
    CompactExpressionInfo(const ExpressionInfo& info, const ConstantTable& constants,
                          std::vector<PackedExpressionInfo>& overflow);
    ExpressionInfo get(const ConstantTable& constants,
                       const std::vector<PackedExpressionInfo>& overflow) const;
    // The index into ModuleDetail::constants of the recorded value, or
    // ExpressionInfo::kNoConstant.
    std::uint32_t constant(const std::vector<PackedExpressionInfo>& overflow) const {
        if (word_ & kHasConstant) return word_ >> 1;
        if (((word_ >> kStageShift) & 3u) == kOverflowStage) {
            const PackedExpressionInfo& packed = overflow[word_ >> kOverflowShift];
            return packed.has_constant() ? packed.constant() : ExpressionInfo::kNoConstant;
        }
        return ExpressionInfo::kNoConstant;
    }

private:
    static constexpr std::uint32_t kHasConstant = 1u << 0;
    static constexpr unsigned kStageShift = 1;  // 2 bits
    static constexpr std::uint32_t kOverflowStage = 3;
    static constexpr unsigned kOverflowShift = 3;
    static constexpr std::uint32_t kReference = 1u << 3;
    static constexpr unsigned kSpaceShift = 4;   // 3 bits
    static constexpr unsigned kAccessShift = 7;  // 2 bits
    static constexpr unsigned kTypeShift = 9;
    static constexpr std::uint32_t kTypeMask = (std::uint32_t{1} << 23) - 1;

    std::uint32_t word_ = static_cast<std::uint32_t>(EvaluationStage::Runtime) << kStageShift | kTypeMask << kTypeShift;
};

inline CompactExpressionInfo::CompactExpressionInfo(const ExpressionInfo& info,
                                                    const ConstantTable& constants,
                                                    std::vector<PackedExpressionInfo>& overflow) {
    const auto stage = static_cast<std::uint32_t>(info.stage);
    if (info.constant != ExpressionInfo::kNoConstant) {
        assert(info.constant < constants.size() && constants.type(info.constant) == info.type.type &&
               !info.type.is_reference());
        if (info.stage == EvaluationStage::Const && info.constant <= (0xffffffffu >> 1)) {
            word_ = kHasConstant | info.constant << 1;
            return;
        }
    } else if (info.type.type < kTypeMask || info.type.type == kNoType) {
        word_ = stage << kStageShift | (info.type.type & kTypeMask) << kTypeShift;
        if (info.type.reference)
            word_ |= kReference | static_cast<std::uint32_t>(info.type.reference->space) << kSpaceShift |
                     static_cast<std::uint32_t>(info.type.reference->access) << kAccessShift;
        return;
    }
    assert(overflow.size() < (std::uint32_t{1} << (32 - kOverflowShift)));
    word_ = kOverflowStage << kStageShift | static_cast<std::uint32_t>(overflow.size()) << kOverflowShift;
    overflow.push_back(PackedExpressionInfo(info, constants));
}

inline ExpressionInfo CompactExpressionInfo::get(const ConstantTable& constants,
                                                 const std::vector<PackedExpressionInfo>& overflow) const {
    ExpressionInfo info;
    if (word_ & kHasConstant) {
        info.stage = EvaluationStage::Const;
        info.constant = word_ >> 1;
        info.type.type = constants.type(info.constant);
        return info;
    }
    const std::uint32_t stage = (word_ >> kStageShift) & 3u;
    if (stage == kOverflowStage) return overflow[word_ >> kOverflowShift].get(constants);
    info.stage = static_cast<EvaluationStage>(stage);
    const std::uint32_t type = word_ >> kTypeShift;
    info.type.type = type == kTypeMask ? kNoType : type;
    if (word_ & kReference)
        info.type.reference = ReferenceView{static_cast<AddressSpace>((word_ >> kSpaceShift) & 7u),
                                            static_cast<AccessMode>((word_ >> kAccessShift) & 3u)};
    return info;
}

// What a use of a function-scope var, let or const gives, by the statement
// that declares it.
struct LocalUse {
    StmtId statement = kNoStmt;
    CompactExpressionInfo use;
};

struct ModuleDetail {
    SyntaxTree tree;
    std::vector<CompactExpressionInfo> expressions;  // parallel to tree.expressions
    std::vector<CompactResolution> identifiers;      // parallel to tree.templated_idents
    ConstantTable constants;                         // values of constant expressions
    std::vector<ModuleListEntry> declarations;       // parallel to tree.decls
    // The type each alias declaration names, by declaration, ascending.
    std::vector<std::pair<std::uint32_t, TypeHandle>> alias_types;
    // What a use of a declared name gives: for module-scope var, const and
    // override (parallel to tree.decls; type == kNoType for other
    // declarations) and for function-scope var, let and const statements
    // (ordered by statement, only the statements that declare a name).
    std::vector<CompactExpressionInfo> global_uses;
    std::vector<LocalUse> local_uses;
    // The infos and resolutions that do not fit in their word (rare).
    std::vector<PackedExpressionInfo> info_overflow;
    std::vector<PackedResolution> resolution_overflow;

    CompactExpressionInfo compact(const ExpressionInfo& info) {
        return CompactExpressionInfo(info, constants, info_overflow);
    }
    ExpressionInfo expression(ExprId id) const {
        return expressions[static_cast<std::uint32_t>(id)].get(constants, info_overflow);
    }
    Resolution resolution(TemplatedIdentId id) const {
        return identifiers[static_cast<std::uint32_t>(id)].get(resolution_overflow);
    }
    // The value of a const-expression, when the resolver recorded one.
    std::optional<ConstantValue> constant_of(ExprId id) const {
        const std::uint32_t index = expressions[static_cast<std::uint32_t>(id)].constant(info_overflow);
        if (index == ExpressionInfo::kNoConstant) return std::nullopt;
        return constants.get(index);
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
    ExpressionInfo global_use(std::uint32_t decl) const { return global_uses[decl].get(constants, info_overflow); }
    // What a use of the name `statement` declares gives; type == kNoType
    // when the statement declares no name.
    ExpressionInfo local_use(StmtId statement) const {
        auto it = std::lower_bound(local_uses.begin(), local_uses.end(), statement,
                                   [](const LocalUse& u, StmtId s) { return u.statement < s; });
        if (it == local_uses.end() || it->statement != statement) return ExpressionInfo{};
        return it->use.get(constants, info_overflow);
    }
};

}  // namespace trovik::wgsl
