// The validation driver: gathers the per-function facts once, runs the
// families of checks and reports the first error; on success records what
// the writer and the editor features read.
//
// The reported error is that of the first family (in the order below) that
// finds one, and within a family its first, exactly as if each family ran
// over the whole module in turn. The families that step declaration by
// declaration run interleaved, so that all of them see a function while its
// part of the tree is in the cache: family j checks declaration d only once
// the families before it have checked every declaration d may lead to (the
// functions it calls and the module-scope variables they use), so no check
// sees a declaration that an earlier family has not accepted.

#include "wgsl/front_end.h"
#include <algorithm>
#include <memory>

#include "wgsl/validator/check_family.h"
#include "wgsl/validator/context.h"

namespace trovik::wgsl {
namespace {

using validation::CheckFamily;
using validation::Context;

// For each declaration, the last declaration that checking it, or any
// declaration before it, may read.
std::vector<std::uint32_t> declarations_needed(const Context& c) {
    const auto n = static_cast<std::uint32_t>(c.tree.decls.size());
    std::vector<std::uint32_t> decl_of_global(c.module.global_variables.size(), 0);
    for (std::uint32_t d = 0; d < n; ++d)
        if (c.detail.declarations[d].list == ModuleListKind::GlobalVariable)
            decl_of_global[c.detail.declarations[d].index] = d;
    // Per function: the furthest of itself, its globals and (through them)
    // its callees'. Callees first, iteratively; the call graph is acyclic
    // (the resolver rejects recursion) and a mark keeps this linear anyway.
    std::vector<std::uint32_t> reach(c.functions.size(), 0);
    std::vector<std::uint8_t> state(c.functions.size(), 0);
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;
    for (std::uint32_t root = 0; root < c.functions.size(); ++root) {
        if (state[root]) continue;
        stack.emplace_back(root, 0);
        state[root] = 1;
        while (!stack.empty()) {
            auto [f, next] = stack.back();
            const auto calls = c.calls(f);
            if (next < calls.size()) {
                ++stack.back().second;
                std::int32_t g = c.function_of_decl[calls[next].callee];
                if (g >= 0 && !state[static_cast<std::size_t>(g)]) {
                    state[static_cast<std::size_t>(g)] = 1;
                    stack.emplace_back(static_cast<std::uint32_t>(g), 0);
                }
                continue;
            }
            stack.pop_back();
            std::uint32_t r = c.functions[f].decl;
            for (const validation::GlobalUse& use : c.globals(f)) r = std::max(r, decl_of_global[use.global]);
            for (const validation::CallSite& call : calls)
                if (std::int32_t g = c.function_of_decl[call.callee]; g >= 0)
                    r = std::max(r, reach[static_cast<std::size_t>(g)]);
            reach[f] = r;
        }
    }
    std::vector<std::uint32_t> needed(n);
    std::uint32_t furthest = 0;
    for (std::uint32_t d = 0; d < n; ++d) {
        std::int32_t f = c.function_of_decl[d];
        furthest = std::max(furthest, f >= 0 ? reach[static_cast<std::size_t>(f)] : d);
        needed[d] = furthest;
    }
    return needed;
}

// A family of checks over the whole module's facts, run in `finish`.
class WholeModuleChecks final : public CheckFamily {
public:
    using Check = std::optional<ValidationError> (*)(const Context&);
    WholeModuleChecks(const Context& c, Check check) : c_(c), check_(check) {}
    std::optional<ValidationError> finish() override { return check_(c_); }

private:
    const Context& c_;
    Check check_;
};

struct Family {
    std::unique_ptr<CheckFamily> checks;
    bool per_declaration = true;
    std::uint32_t done = 0;  // declarations checked
};

std::optional<ValidationError> run_checks(const Context& c) {
    Family families[] = {
        {validation::declaration_checks(c)},
        {validation::signature_checks(c)},
        {validation::call_checks(c)},
        {validation::statement_checks(c)},
        {std::make_unique<WholeModuleChecks>(c, validation::check_expressions), false},
        {validation::entry_point_checks(c)},
        {std::make_unique<WholeModuleChecks>(c, validation::check_resources), false},
        {std::make_unique<WholeModuleChecks>(c, validation::check_memory_limits), false},
        {validation::uniformity_checks(c)},
    };
    constexpr std::size_t kCount = std::size(families);
    // Families from `stop` on need not run: family `stop` has found `error`.
    std::size_t stop = kCount;
    std::optional<ValidationError> error;
    auto record = [&](std::size_t j, std::optional<ValidationError> e) {
        if (e && j < stop) {
            stop = j;
            error = std::move(e);
        }
    };

    for (std::size_t j = 0; j < stop; ++j) record(j, families[j].checks->begin());

    const auto n = static_cast<std::uint32_t>(c.tree.decls.size());
    const std::vector<std::uint32_t> needed = declarations_needed(c);
    for (std::uint32_t first_done = 1; first_done <= n; ++first_done) {
        // Declarations the previous stepping family has checked.
        std::uint32_t checked = first_done;
        for (std::size_t j = 0; j < stop; ++j) {
            Family& f = families[j];
            if (!f.per_declaration) continue;
            while (j < stop && f.done < n && (j == 0 ? f.done < first_done : needed[f.done] < checked)) {
                std::uint32_t d = f.done++;
                record(j, f.checks->declaration(d));
            }
            checked = f.done;
        }
    }

    for (std::size_t j = 0; j < stop; ++j) record(j, families[j].checks->finish());
    return error;
}

}  // namespace

std::expected<ModuleInfo, ValidationError> validate(const Module& module) {
    if (!module.detail) return std::unexpected(ValidationError{"module has no resolved detail", {}});
    validation::Context context(module);
    if (auto error = run_checks(context)) return std::unexpected(std::move(*error));

    ModuleInfo info;
    info.entry_points.resize(module.entry_points.size());
    for (std::size_t ep = 0; ep < module.entry_points.size(); ++ep) {
        std::vector<std::uint32_t>& used = info.entry_points[ep].used_globals;
        for (std::uint32_t f : context.reached(static_cast<std::uint32_t>(ep)))
            for (const validation::GlobalUse& g : context.globals(f)) used.push_back(g.global);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
    }
    return info;
}

}  // namespace trovik::wgsl
