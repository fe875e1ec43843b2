#pragma once
// What the resolver keeps beside the module lists: the syntax tree the module
// came from, the resolved type of every expression, the declaration every
// identifier refers to, and the values of constant expressions. The
// validator and the writer read it; Module::detail points to it.

#include <cstdint>
#include <deque>
#include <optional>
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
    PredeclaredType,  // a type name such as `vec3f` or `array` (no declaration)
    Enumerant,        // an address space, access mode, texel format, ... name
};

struct Resolution {
    ResolutionKind kind = ResolutionKind::Unresolved;
    std::uint32_t index = 0;
    std::uint32_t member = 0;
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
    std::uint32_t constant = 0xffffffffu;
};

struct ModuleDetail {
    SyntaxTree tree;
    std::vector<ExpressionInfo> expressions;        // parallel to tree.expressions
    std::vector<Resolution> identifiers;            // parallel to tree.templated_idents
    std::vector<TypeHandle> templated_ident_types;  // type named by a TemplatedIdent used as a type, or kNoType
    std::deque<ConstantValue> constants;            // values of constant expressions
    std::vector<ModuleListEntry> declarations;      // parallel to tree.decls
    // What a use of a declared name gives: for module-scope var, const and
    // override (parallel to tree.decls) and for function-scope var, let and
    // const statements (parallel to tree.statements); type == kNoType for
    // other declarations and statements.
    std::vector<ExpressionInfo> global_uses;
    std::vector<ExpressionInfo> local_uses;

    const ConstantValue* constant_of(ExprId id) const {
        const ExpressionInfo& info = expressions[static_cast<std::uint32_t>(id)];
        return info.constant == 0xffffffffu ? nullptr : &constants[info.constant];
    }
};

}  // namespace trovik::wgsl
