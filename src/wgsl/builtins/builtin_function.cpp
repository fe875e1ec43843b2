/*
 * Expands one X-macro list into both the enumerators and kNames, so an enumerator's value indexes
 * its WGSL name, and derives each function's fixed properties from enumerator ranges in that list.
 * The info table and the name lookup map are each built once, on first use.
 */
#include "wgsl/builtins/builtin_function.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace trovik::wgsl::builtins {
namespace {

using enum BuiltinFunction;

// Position in this array equals the enumerator's value, since both come from the same list in the
// same order.
constexpr std::string_view kNames[] = {
#define TROVIK_NAME(e, n) n,
    TROVIK_WGSL_BUILTIN_FUNCTIONS(TROVIK_NAME)
#undef TROVIK_NAME
};
constexpr std::size_t kCount = std::size(kNames);

constexpr bool in(BuiltinFunction f, BuiltinFunction first, BuiltinFunction last) {
    return f >= first && f <= last;
}

constexpr bool is_derivative(BuiltinFunction f) { return in(f, Dpdx, FwidthFine); }
constexpr bool is_implicit_lod_sample(BuiltinFunction f) {
    return f == TextureSample || f == TextureSampleBias || f == TextureSampleCompare;
}
constexpr bool is_atomic(BuiltinFunction f) { return in(f, AtomicLoad, AtomicCompareExchangeWeak); }
constexpr bool is_packing(BuiltinFunction f) { return in(f, Pack4x8Snorm, Unpack2x16Float); }
constexpr bool is_synchronization(BuiltinFunction f) { return in(f, StorageBarrier, WorkgroupUniformLoad); }
// The range ends at QuadSwapY, so quad operations count as subgroup operations and need the same
// extension and stages.
constexpr bool is_subgroup(BuiltinFunction f) { return in(f, SubgroupAdd, QuadSwapY); }
// Subgroup operations that give every invocation of the subgroup the same result.
constexpr bool is_subgroup_wide(BuiltinFunction f) {
    switch (f) {
        case SubgroupAdd: case SubgroupAll: case SubgroupAnd: case SubgroupAny: case SubgroupBallot:
        case SubgroupBroadcast: case SubgroupBroadcastFirst: case SubgroupMax: case SubgroupMin:
        case SubgroupMul: case SubgroupOr: case SubgroupXor: return true;
        default: return false;
    }
}

BuiltinInfo make_info(BuiltinFunction f) {
    BuiltinInfo info;
    info.name = kNames[static_cast<std::size_t>(f)];
    // Every function from bitcast through trunc except arrayLength, plus the pack and unpack
    // functions, may be evaluated as a const-expression.
    info.const_evaluable = (in(f, Bitcast, Trunc) && f != ArrayLength) || is_packing(f);
    // Atomics, textureStore and the three barriers may be called as statements; every other
    // function, workgroupUniformLoad included, must have its result used.
    info.must_use = !(is_atomic(f) || f == TextureStore || f == StorageBarrier || f == TextureBarrier ||
                      f == WorkgroupBarrier);
    // The branches are exclusive, so each function takes the properties of its first matching
    // group; functions in no group keep all stages, no extension and no call-site rule.
    if (is_derivative(f) || is_implicit_lod_sample(f)) {
        info.stages = stage_bit(ShaderStage::Fragment);
        info.call_site = CallSiteUniformity::Derivative;
        info.result_non_uniform = true;
    } else if (is_synchronization(f)) {
        info.stages = stage_bit(ShaderStage::Compute);
        info.call_site = CallSiteUniformity::Required;
        if (f == WorkgroupUniformLoad) {
            info.uniform_argument = 0;
            info.uniform_argument_name = "p";
        }
    } else if (is_atomic(f)) {
        info.stages = static_cast<StageMask>(kAllStages & ~stage_bit(ShaderStage::Vertex));
    } else if (is_subgroup(f)) {
        info.stages = static_cast<StageMask>(stage_bit(ShaderStage::Fragment) | stage_bit(ShaderStage::Compute));
        info.extension = "subgroups";
        info.call_site = CallSiteUniformity::Subgroup;
        info.result_non_uniform = true;
        info.subgroup_uniform_result = is_subgroup_wide(f);
        // Index 1 is the second argument; subgroupShuffle itself gets no uniform argument.
        if (f == SubgroupShuffleDown || f == SubgroupShuffleUp) {
            info.uniform_argument = 1;
            info.uniform_argument_name = "delta";
        } else if (f == SubgroupShuffleXor) {
            info.uniform_argument = 1;
            info.uniform_argument_name = "mask";
        }
    }
    return info;
}

const std::array<BuiltinInfo, kCount>& info_table() {
    // A function-local static, so the table is filled once on the first call, and concurrent first
    // calls are serialized by the language's static initialization rules.
    static const std::array<BuiltinInfo, kCount> table = [] {
        std::array<BuiltinInfo, kCount> t{};
        for (std::size_t i = 0; i < kCount; ++i) t[i] = make_info(static_cast<BuiltinFunction>(i));
        return t;
    }();
    return table;
}

}  // namespace

const BuiltinInfo& builtin_info(BuiltinFunction function) {
    return info_table()[static_cast<std::size_t>(function)];
}

std::string_view builtin_name(BuiltinFunction function) { return kNames[static_cast<std::size_t>(function)]; }

std::optional<BuiltinFunction> find_builtin_function(std::string_view name) {
    // The keys view the names in kNames, which live for the whole program, so they never dangle.
    static const std::unordered_map<std::string_view, BuiltinFunction> by_name = [] {
        std::unordered_map<std::string_view, BuiltinFunction> m;
        for (std::size_t i = 0; i < kCount; ++i) m.emplace(kNames[i], static_cast<BuiltinFunction>(i));
        return m;
    }();
    auto it = by_name.find(name);
    if (it == by_name.end()) return std::nullopt;
    return it->second;
}

}  // namespace trovik::wgsl::builtins
