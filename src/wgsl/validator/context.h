#pragma once
// What every validation family reads: the module, the resolver's detail and
// facts gathered once per function (the calls it makes, the globals it uses,
// the stages of the entry points that reach it).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/front_end.h"
#include "wgsl/module_detail.h"
#include "wgsl/syntax_tree.h"

namespace trovik::wgsl::validation {

// Call sites are kept as two words each (a large module has one or more
// per function); the callee's name is read from the call when an error
// needs it (Context::callee_span).
struct CallSite {
    std::uint32_t callee = 0;  // the callee's position in SyntaxTree::decls
    ExprId call = kNoExpr;
};

struct BuiltinCallSite {
    builtins::BuiltinFunction function = builtins::BuiltinFunction::Abs;
    ExprId call = kNoExpr;
};

struct GlobalUse {
    std::uint32_t global = 0;  // index into Module::global_variables
    Span span;                 // the first use in the function
};

// One function declaration (entry points included). What it calls and uses
// is held by the Context in flat arrays (see Context::calls).
struct FunctionFacts {
    std::uint32_t decl = 0;                    // position in SyntaxTree::decls (Context::function_decl reads it)
    std::optional<std::uint32_t> entry_point;  // index into Module::entry_points
    std::optional<ShaderStage> stage;          // set for entry points
    builtins::StageMask stages = 0;            // stages of the entry points that reach it
    bool called = false;                       // some call site names it
};

class Context {
public:
    explicit Context(const Module& module);

    const Module& module;
    const ModuleDetail& detail;
    const SyntaxTree& tree;

    // The declaration of a function, read from the tree.
    FunctionDecl function_decl(const FunctionFacts& f) const { return std::get<FunctionDecl>(tree.decls[f.decl].node); }

    std::vector<FunctionFacts> functions;       // in declaration order
    std::vector<std::int32_t> function_of_decl;  // decl -> index into functions, or -1

    // Of function `f` (an index into `functions`): its user-function calls
    // and built-in calls in source order, and the module-scope variables it
    // names directly (each once, at its first use).
    std::span<const CallSite> calls(std::uint32_t f) const { return range(calls_, call_begin_, f); }
    std::span<const BuiltinCallSite> builtin_calls(std::uint32_t f) const {
        return range(builtin_calls_, builtin_begin_, f);
    }
    std::span<const GlobalUse> globals(std::uint32_t f) const { return range(globals_, global_begin_, f); }
    std::uint32_t index_of(const FunctionFacts& f) const { return static_cast<std::uint32_t>(&f - functions.data()); }
    // Every function entry point `ep` (Module::entry_points order) reaches,
    // itself first (indices into `functions`).
    std::span<const std::uint32_t> reached(std::uint32_t ep) const { return range(reached_, reached_begin_, ep); }

    const TypeInner& inner(TypeHandle t) const { return module.types[t].inner; }
    ExpressionInfo info(ExprId id) const { return detail.expression(id); }
    Resolution resolution(TemplatedIdentId id) const { return detail.resolution(id); }
    Span span(ExprId id) const { return tree.expr(id).span; }
    Span span(StmtId id) const { return tree.stmt(id).span; }
    // The name of the function a call expression calls.
    Span callee_span(ExprId call) const;
    std::string type_name(TypeHandle t) const;
    // The function a user call refers to, or nothing.
    const FunctionFacts* function_for_decl(std::uint32_t decl) const {
        std::int32_t f = decl < function_of_decl.size() ? function_of_decl[decl] : -1;
        return f < 0 ? nullptr : &functions[static_cast<std::size_t>(f)];
    }
    // The global variable an identifier expression names, if any.
    std::optional<std::uint32_t> global_variable_of(ExprId id) const;
    // Whether the module enables `extension`.
    bool enabled(std::string_view extension) const;

private:
    template <class T>
    static std::span<const T> range(const std::vector<T>& items, const std::vector<std::uint32_t>& begin,
                                    std::uint32_t i) {
        return {items.data() + begin[i], begin[i + 1] - begin[i]};
    }

    // Flat arrays; the items of function (or entry point) i are
    // [begin[i], begin[i + 1]).
    std::vector<CallSite> calls_;
    std::vector<BuiltinCallSite> builtin_calls_;
    std::vector<GlobalUse> globals_;
    std::vector<std::uint32_t> call_begin_, builtin_begin_, global_begin_;
    std::vector<std::uint32_t> reached_, reached_begin_;
};

// An error whose first span is `span`.
ValidationError make_error(Span span, std::string message);

class CheckFamily;

// Families of checks run declaration by declaration (see check_family.h).
std::unique_ptr<CheckFamily> declaration_checks(const Context& context);
// Parameter and result types of every function.
std::unique_ptr<CheckFamily> signature_checks(const Context& context);
// The pointer alias rules of calls.
std::unique_ptr<CheckFamily> call_checks(const Context& context);
std::unique_ptr<CheckFamily> statement_checks(const Context& context);
std::unique_ptr<CheckFamily> entry_point_checks(const Context& context);
std::unique_ptr<CheckFamily> uniformity_checks(const Context& context);

// Families of checks over the facts of the whole module; each returns the
// first error it finds.
std::optional<ValidationError> check_resources(const Context& context);
std::optional<ValidationError> check_expressions(const Context& context);
std::optional<ValidationError> check_memory_limits(const Context& context);

}  // namespace trovik::wgsl::validation
