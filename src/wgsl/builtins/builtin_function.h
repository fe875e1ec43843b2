#pragma once
// The built-in functions of WGSL (everything but the value constructors and
// the zero-value constructors): their identity, their name, and the
// properties that do not depend on the argument types: whether a call may be
// evaluated at shader-creation time, whether its result must be used, the
// shader stages that may call it, the extension it needs, and what it asks of
// uniformity analysis.

#include <cstdint>
#include <optional>
#include <string_view>

#include "wgsl/module.h"

namespace trovik::wgsl::builtins {

// X(enumerator, WGSL name)
#define TROVIK_WGSL_BUILTIN_FUNCTIONS(X)                                                               \
    X(Bitcast, "bitcast")                                                                              \
    X(All, "all") X(Any, "any") X(Select, "select") X(ArrayLength, "arrayLength")                      \
    X(Abs, "abs") X(Acos, "acos") X(Acosh, "acosh") X(Asin, "asin") X(Asinh, "asinh") X(Atan, "atan")  \
    X(Atanh, "atanh") X(Atan2, "atan2") X(Ceil, "ceil") X(Clamp, "clamp") X(Cos, "cos")                \
    X(Cosh, "cosh") X(CountLeadingZeros, "countLeadingZeros") X(CountOneBits, "countOneBits")          \
    X(CountTrailingZeros, "countTrailingZeros") X(Cross, "cross") X(Degrees, "degrees")                \
    X(Determinant, "determinant") X(Distance, "distance") X(Dot, "dot")                                \
    X(Dot4U8Packed, "dot4U8Packed") X(Dot4I8Packed, "dot4I8Packed") X(Exp, "exp") X(Exp2, "exp2")      \
    X(ExtractBits, "extractBits") X(FaceForward, "faceForward") X(FirstLeadingBit, "firstLeadingBit")  \
    X(FirstTrailingBit, "firstTrailingBit") X(Floor, "floor") X(Fma, "fma") X(Fract, "fract")          \
    X(Frexp, "frexp") X(InsertBits, "insertBits") X(InverseSqrt, "inverseSqrt") X(Ldexp, "ldexp")      \
    X(Length, "length") X(Log, "log") X(Log2, "log2") X(Max, "max") X(Min, "min") X(Mix, "mix")        \
    X(Modf, "modf") X(Normalize, "normalize") X(Pow, "pow") X(QuantizeToF16, "quantizeToF16")          \
    X(Radians, "radians") X(Reflect, "reflect") X(Refract, "refract") X(ReverseBits, "reverseBits")    \
    X(Round, "round") X(Saturate, "saturate") X(Sign, "sign") X(Sin, "sin") X(Sinh, "sinh")            \
    X(Smoothstep, "smoothstep") X(Sqrt, "sqrt") X(Step, "step") X(Tan, "tan") X(Tanh, "tanh")          \
    X(Transpose, "transpose") X(Trunc, "trunc")                                                        \
    X(Dpdx, "dpdx") X(DpdxCoarse, "dpdxCoarse") X(DpdxFine, "dpdxFine") X(Dpdy, "dpdy")                \
    X(DpdyCoarse, "dpdyCoarse") X(DpdyFine, "dpdyFine") X(Fwidth, "fwidth")                            \
    X(FwidthCoarse, "fwidthCoarse") X(FwidthFine, "fwidthFine")                                        \
    X(TextureDimensions, "textureDimensions") X(TextureGather, "textureGather")                        \
    X(TextureGatherCompare, "textureGatherCompare") X(TextureLoad, "textureLoad")                      \
    X(TextureNumLayers, "textureNumLayers") X(TextureNumLevels, "textureNumLevels")                    \
    X(TextureNumSamples, "textureNumSamples") X(TextureSample, "textureSample")                        \
    X(TextureSampleBias, "textureSampleBias") X(TextureSampleCompare, "textureSampleCompare")          \
    X(TextureSampleCompareLevel, "textureSampleCompareLevel") X(TextureSampleGrad, "textureSampleGrad") \
    X(TextureSampleLevel, "textureSampleLevel")                                                        \
    X(TextureSampleBaseClampToEdge, "textureSampleBaseClampToEdge") X(TextureStore, "textureStore")    \
    X(AtomicLoad, "atomicLoad") X(AtomicStore, "atomicStore") X(AtomicAdd, "atomicAdd")                \
    X(AtomicSub, "atomicSub") X(AtomicMax, "atomicMax") X(AtomicMin, "atomicMin")                      \
    X(AtomicAnd, "atomicAnd") X(AtomicOr, "atomicOr") X(AtomicXor, "atomicXor")                        \
    X(AtomicExchange, "atomicExchange") X(AtomicCompareExchangeWeak, "atomicCompareExchangeWeak")      \
    X(Pack4x8Snorm, "pack4x8snorm") X(Pack4x8Unorm, "pack4x8unorm") X(Pack4xI8, "pack4xI8")            \
    X(Pack4xU8, "pack4xU8") X(Pack4xI8Clamp, "pack4xI8Clamp") X(Pack4xU8Clamp, "pack4xU8Clamp")        \
    X(Pack2x16Snorm, "pack2x16snorm") X(Pack2x16Unorm, "pack2x16unorm")                                \
    X(Pack2x16Float, "pack2x16float") X(Unpack4x8Snorm, "unpack4x8snorm")                              \
    X(Unpack4x8Unorm, "unpack4x8unorm") X(Unpack4xI8, "unpack4xI8") X(Unpack4xU8, "unpack4xU8")        \
    X(Unpack2x16Snorm, "unpack2x16snorm") X(Unpack2x16Unorm, "unpack2x16unorm")                        \
    X(Unpack2x16Float, "unpack2x16float")                                                              \
    X(StorageBarrier, "storageBarrier") X(TextureBarrier, "textureBarrier")                            \
    X(WorkgroupBarrier, "workgroupBarrier") X(WorkgroupUniformLoad, "workgroupUniformLoad")            \
    X(SubgroupAdd, "subgroupAdd") X(SubgroupExclusiveAdd, "subgroupExclusiveAdd")                      \
    X(SubgroupInclusiveAdd, "subgroupInclusiveAdd") X(SubgroupAll, "subgroupAll")                      \
    X(SubgroupAnd, "subgroupAnd") X(SubgroupAny, "subgroupAny") X(SubgroupBallot, "subgroupBallot")    \
    X(SubgroupBroadcast, "subgroupBroadcast") X(SubgroupBroadcastFirst, "subgroupBroadcastFirst")      \
    X(SubgroupElect, "subgroupElect") X(SubgroupMax, "subgroupMax") X(SubgroupMin, "subgroupMin")      \
    X(SubgroupMul, "subgroupMul") X(SubgroupExclusiveMul, "subgroupExclusiveMul")                      \
    X(SubgroupInclusiveMul, "subgroupInclusiveMul") X(SubgroupOr, "subgroupOr")                        \
    X(SubgroupShuffle, "subgroupShuffle") X(SubgroupShuffleDown, "subgroupShuffleDown")                \
    X(SubgroupShuffleUp, "subgroupShuffleUp") X(SubgroupShuffleXor, "subgroupShuffleXor")              \
    X(SubgroupXor, "subgroupXor") X(QuadBroadcast, "quadBroadcast")                                    \
    X(QuadSwapDiagonal, "quadSwapDiagonal") X(QuadSwapX, "quadSwapX") X(QuadSwapY, "quadSwapY")         \
    X(BufferView, "bufferView") X(BufferArrayView, "bufferArrayView") X(BufferLength, "bufferLength")

enum class BuiltinFunction : std::uint8_t {
#define TROVIK_ENUMERATOR(e, n) e,
    TROVIK_WGSL_BUILTIN_FUNCTIONS(TROVIK_ENUMERATOR)
#undef TROVIK_ENUMERATOR
};

// A set of shader stages, one bit per ShaderStage.
using StageMask = std::uint8_t;
constexpr StageMask stage_bit(ShaderStage stage) { return static_cast<StageMask>(1u << static_cast<unsigned>(stage)); }
inline constexpr StageMask kAllStages = 0x1f;

// What a call asks of the control flow it stands in.
enum class CallSiteUniformity : std::uint8_t {
    None,        // may be called from non-uniform control flow
    Required,    // must be in uniform control flow; the error cannot be filtered (barriers)
    Derivative,  // must be in uniform control flow; triggering rule derivative_uniformity
    Subgroup,    // must be in uniform control flow; triggering rule subgroup_uniformity
};

struct BuiltinInfo {
    std::string_view name;
    bool const_evaluable = false;  // a call with constant arguments is a const-expression
    bool must_use = false;         // the result may not be discarded
    StageMask stages = kAllStages;  // stages from which a call is allowed
    std::string_view extension;     // the `enable` extension the function needs, or empty
    CallSiteUniformity call_site = CallSiteUniformity::None;
    // The result is non-uniform even for uniform arguments (derivatives,
    // sampling with implicit derivatives, subgroup and quad operations).
    bool result_non_uniform = false;
    // Subgroup operations whose result is the same across the subgroup
    // (reductions, votes, ballots, broadcasts): within a subgroup the result
    // is uniform when the arguments are.
    bool subgroup_uniform_result = false;
    // An argument that must be a uniform value, under the same rule as the
    // call site (workgroupUniformLoad's pointer; the delta or mask of the
    // subgroup shuffles), and the name of its parameter.
    std::optional<std::uint8_t> uniform_argument;
    std::string_view uniform_argument_name;
};

const BuiltinInfo& builtin_info(BuiltinFunction function);
std::string_view builtin_name(BuiltinFunction function);
// The built-in function called `name`; nothing for any other name,
// including the type constructors.
std::optional<BuiltinFunction> find_builtin_function(std::string_view name);

}  // namespace trovik::wgsl::builtins
