// The overloads of the built-in functions whose parameters are scalars,
// vectors and matrices, and their resolution. An overload is written with
// type variables: S (a scalar from the overload's set), N (a vector size),
// C and R (matrix columns and rows) and the shape of T (S or vecN<S>). Every
// binding of the variables is a candidate; the candidate whose conversion
// ranks are all no worse, and one better, than every other's wins.

#include <array>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "wgsl/builtins/call_support.h"
#include "wgsl/builtins/result_structs.h"

namespace trovik::wgsl::builtins::detail {
namespace {

using enum BuiltinFunction;
using Kind = SimpleType::Kind;

// Scalar sets, one bit per scalar in kScalars.
enum : std::uint8_t { AI = 1, AF = 2, I32 = 4, U32 = 8, F32 = 16, F16 = 32, BOOL = 64 };
constexpr std::uint8_t kFloats = AF | F32 | F16;
constexpr std::uint8_t kNumeric = AI | AF | I32 | U32 | F32 | F16;
constexpr std::uint8_t kConcreteInt = I32 | U32;
constexpr std::uint8_t kConcreteNumeric = I32 | U32 | F32 | F16;
// Scalar sets are bitmasks over this array: bit i selects kScalars[i], so the order here must
// match the enum's bits (AI is index 0, BOOL index 6).
constexpr std::array<Scalar, 7> kScalars = {kAbstractInt, kAbstractFloat, kI32, kU32, kF32, kF16, kBool};

// How a parameter or the result is formed from the variables.
enum class Form : std::uint8_t {
    T,          // S or vecN<S>, by the overload's shape
    S,          // S
    VecS,       // vecN<S>
    Vec3S,      // vec3<S>
    MatS,       // matCxR<S>
    SquareMat,  // matCxC<S>
    MatT,       // matRxC<S> (transposed)
    BoolT,      // bool shaped like T
    IntT,       // i32 shaped like T, AbstractInt when S is abstract
    Fixed,      // the fixed scalar or vector below
    Frexp,      // __frexp_result for T
    Modf,       // __modf_result for T
    None,       // no result
};

// A template for a parameter or a result: form picks the type derived from a Binding, and fixed
// and size are read only when form is Fixed.
struct Pattern {
    Form form = Form::T;
    Scalar fixed{};
    std::uint8_t size = 0;  // Fixed: vector size, 0 for a scalar
};

constexpr Pattern T{Form::T};
constexpr Pattern S{Form::S};
constexpr Pattern VecS{Form::VecS};
constexpr Pattern Vec3S{Form::Vec3S};
constexpr Pattern MatS{Form::MatS};
constexpr Pattern SquareMat{Form::SquareMat};
constexpr Pattern MatT{Form::MatT};
constexpr Pattern BoolT{Form::BoolT};
constexpr Pattern IntT{Form::IntT};
constexpr Pattern FrexpR{Form::Frexp};
constexpr Pattern ModfR{Form::Modf};
constexpr Pattern NoResult{Form::None};
// fixed(kF32, 4) stands for vec4<f32>; the default size 0 gives the plain scalar.
constexpr Pattern fixed(Scalar s, std::uint8_t n = 0) { return {Form::Fixed, s, n}; }
constexpr Pattern Bool = fixed(kBool);
constexpr Pattern U32v = fixed(kU32);
constexpr Pattern I32v = fixed(kI32);

// Shapes of T an overload allows.
enum : std::uint8_t { SCALAR = 1, VECTOR = 2, SV = 3 };

// scalars and shapes bound what bindings_of enumerates. scalars is a mask over kScalars, and
// shapes is a mask of SCALAR and VECTOR for T, where SV allows both.
struct Overload {
    std::vector<Pattern> params;
    Pattern result;
    std::uint8_t scalars = 0;  // the set S ranges over; 0: the overload has no variables
    std::uint8_t shapes = SCALAR;
};

// One assignment of the type variables. n is 0 when no form reads a vector size, and columns and
// rows stay at 2 when no matrix form reads them.
struct Binding {
    Scalar s;
    bool vector = false;
    std::uint8_t n = 0;
    std::uint8_t columns = 0, rows = 0;
};

// Looks at the result as well as every parameter, so a form that appears only in the result still
// counts.
bool uses(const Overload& o, Form f) {
    for (const Pattern& p : o.params)
        if (p.form == f) return true;
    return o.result.form == f;
}

SimpleType shape_t(const Binding& b, Scalar s) {
    return b.vector ? SimpleType::vector_of(b.n, s) : SimpleType::scalar_of(s);
}

// The type `p` stands for under `b`; nothing for result structs and None.
std::optional<SimpleType> form_type(const Pattern& p, const Binding& b) {
    // Frexp, Modf and None have no plain type, so callers dereference the result only for
    // parameter forms or after ruling those three out.
    switch (p.form) {
    case Form::T: return shape_t(b, b.s);
    case Form::S: return SimpleType::scalar_of(b.s);
    case Form::VecS: return SimpleType::vector_of(b.n, b.s);
    case Form::Vec3S: return SimpleType::vector_of(3, b.s);
    case Form::MatS: return SimpleType::matrix_of(b.columns, b.rows, b.s);
    case Form::SquareMat: return SimpleType::matrix_of(b.columns, b.columns, b.s);
    case Form::MatT: return SimpleType::matrix_of(b.rows, b.columns, b.s);
    case Form::BoolT: return shape_t(b, kBool);
    // Example: ldexp with S = AbstractFloat and a vec3 binding gives vec3<AbstractInt> for the
    // exponent; with S = f32 it gives vec3<i32>.
    case Form::IntT: return shape_t(b, is_abstract(b.s) ? kAbstractInt : kI32);
    case Form::Fixed: return p.size == 0 ? SimpleType::scalar_of(p.fixed) : SimpleType::vector_of(p.size, p.fixed);
    case Form::Frexp:
    case Form::Modf:
    case Form::None: return std::nullopt;
    }
    return std::nullopt;
}

// The lambda builds the map once, on the first call, and later calls return the same map. A
// function's overloads keep the order in which they were added.
const std::unordered_map<BuiltinFunction, std::vector<Overload>>& table() {
    static const std::unordered_map<BuiltinFunction, std::vector<Overload>> t = [] {
        std::unordered_map<BuiltinFunction, std::vector<Overload>> m;
        auto add = [&](BuiltinFunction f, Overload o) { m[f].push_back(std::move(o)); };
        auto unary_float = {Acos, Acosh, Asin, Asinh, Atan, Atanh, Ceil, Cos, Cosh, Degrees, Exp, Exp2,
                            Floor, Fract, InverseSqrt, Log, Log2, Radians, Round, Saturate, Sin, Sinh, Sqrt,
                            Tan, Tanh, Trunc};
        // T with SV over kFloats lets each of these accept an f16, f32 or AbstractFloat scalar, or
        // a vec2 to vec4 of one.
        for (BuiltinFunction f : unary_float) add(f, {{T}, T, kFloats, SV});
        for (BuiltinFunction f : {Atan2, Pow, Step}) add(f, {{T, T}, T, kFloats, SV});
        for (BuiltinFunction f : {Fma, Smoothstep}) add(f, {{T, T, T}, T, kFloats, SV});
        add(Abs, {{T}, T, kNumeric, SV});
        add(Sign, {{T}, T, AI | AF | I32 | F32 | F16, SV});
        add(Clamp, {{T, T, T}, T, kNumeric, SV});
        for (BuiltinFunction f : {Max, Min}) add(f, {{T, T}, T, kNumeric, SV});
        for (BuiltinFunction f : {CountLeadingZeros, CountOneBits, CountTrailingZeros, FirstLeadingBit,
                                  FirstTrailingBit, ReverseBits})
            add(f, {{T}, T, kConcreteInt, SV});
        add(ExtractBits, {{T, U32v, U32v}, T, kConcreteInt, SV});
        add(InsertBits, {{T, T, U32v, U32v}, T, kConcreteInt, SV});
        // Cross reads no T, and its vector comes from Vec3S. With SV, the vector pass would add
        // bindings of the same types with equal ranks, which preferred could never separate, so
        // shapes stays SCALAR.
        add(Cross, {{Vec3S, Vec3S}, Vec3S, kFloats, SCALAR});
        add(Determinant, {{SquareMat}, S, kFloats, SCALAR});
        add(Transpose, {{MatS}, MatT, kFloats, SCALAR});
        add(Distance, {{T, T}, S, kFloats, SV});
        add(Length, {{T}, S, kFloats, SV});
        add(Dot, {{VecS, VecS}, S, kNumeric, VECTOR});
        // With no scalars mask, bindings_of yields one empty Binding and only the Fixed patterns
        // are read.
        add(Dot4U8Packed, {{U32v, U32v}, U32v});
        add(Dot4I8Packed, {{U32v, U32v}, I32v});
        add(FaceForward, {{VecS, VecS, VecS}, VecS, kFloats, VECTOR});
        add(Reflect, {{VecS, VecS}, VecS, kFloats, VECTOR});
        add(Refract, {{VecS, VecS, S}, VecS, kFloats, VECTOR});
        add(Normalize, {{VecS}, VecS, kFloats, VECTOR});
        add(Frexp, {{T}, FrexpR, kFloats, SV});
        add(Modf, {{T}, ModfR, kFloats, SV});
        add(Ldexp, {{T, IntT}, T, kFloats, SV});
        add(Mix, {{T, T, T}, T, kFloats, SV});
        // This is a separate overload because T would force the third argument into the same
        // vector shape as the first two; here it stays a scalar.
        add(Mix, {{VecS, VecS, S}, VecS, kFloats, VECTOR});
        add(QuantizeToF16, {{T}, T, F32, SV});
        for (BuiltinFunction f : {All, Any}) add(f, {{T}, Bool, BOOL, SV});
        add(Select, {{T, T, Bool}, T, kNumeric | BOOL, SV});
        // BoolT follows the binding's n, so the condition is a vecN<bool> of the same size as the
        // operands and picks per component.
        add(Select, {{VecS, VecS, BoolT}, VecS, kNumeric | BOOL, VECTOR});

        const Pattern vec4f = fixed(kF32, 4), vec2f = fixed(kF32, 2);
        add(Pack4x8Snorm, {{vec4f}, U32v});
        add(Pack4x8Unorm, {{vec4f}, U32v});
        for (BuiltinFunction f : {Pack4xI8, Pack4xI8Clamp}) add(f, {{fixed(kI32, 4)}, U32v});
        for (BuiltinFunction f : {Pack4xU8, Pack4xU8Clamp}) add(f, {{fixed(kU32, 4)}, U32v});
        for (BuiltinFunction f : {Pack2x16Snorm, Pack2x16Unorm, Pack2x16Float}) add(f, {{vec2f}, U32v});
        add(Unpack4x8Snorm, {{U32v}, vec4f});
        add(Unpack4x8Unorm, {{U32v}, vec4f});
        add(Unpack4xI8, {{U32v}, fixed(kI32, 4)});
        add(Unpack4xU8, {{U32v}, fixed(kU32, 4)});
        for (BuiltinFunction f : {Unpack2x16Snorm, Unpack2x16Unorm, Unpack2x16Float}) add(f, {{U32v}, vec2f});

        for (BuiltinFunction f : {Dpdx, DpdxCoarse, DpdxFine, Dpdy, DpdyCoarse, DpdyFine, Fwidth, FwidthCoarse,
                                  FwidthFine})
            add(f, {{T}, T, F32, SV});
        // No parameters and no result: only an empty argument list matches, and call.result is
        // left unset.
        for (BuiltinFunction f : {StorageBarrier, TextureBarrier, WorkgroupBarrier}) add(f, {{}, NoResult});

        for (BuiltinFunction f : {SubgroupAdd, SubgroupExclusiveAdd, SubgroupInclusiveAdd, SubgroupMax,
                                  SubgroupMin, SubgroupMul, SubgroupExclusiveMul, SubgroupInclusiveMul,
                                  SubgroupBroadcastFirst, QuadSwapDiagonal, QuadSwapX, QuadSwapY})
            add(f, {{T}, T, kConcreteNumeric, SV});
        for (BuiltinFunction f : {SubgroupAnd, SubgroupOr, SubgroupXor}) add(f, {{T}, T, kConcreteInt, SV});
        for (BuiltinFunction f : {SubgroupAll, SubgroupAny}) add(f, {{Bool}, Bool});
        add(SubgroupBallot, {{Bool}, fixed(kU32, 4)});
        add(SubgroupElect, {{}, Bool});
        // The two overloads differ only in the index type, so either an i32 or a u32 index
        // resolves.
        for (BuiltinFunction f : {SubgroupBroadcast, SubgroupShuffle, QuadBroadcast}) {
            add(f, {{T, I32v}, T, kConcreteNumeric, SV});
            add(f, {{T, U32v}, T, kConcreteNumeric, SV});
        }
        for (BuiltinFunction f : {SubgroupShuffleDown, SubgroupShuffleUp, SubgroupShuffleXor})
            add(f, {{T, U32v}, T, kConcreteNumeric, SV});
        return m;
    }();
    return t;
}

// A binding that accepted every argument, with each argument's conversion rank to its parameter,
// in argument order.
struct Candidate {
    const Overload* overload = nullptr;
    Binding binding;
    std::vector<int> ranks;
};

// Every binding of the variables of `o`.
std::vector<Binding> bindings_of(const Overload& o) {
    std::vector<Binding> out;
    // An overload without variables still gets exactly one binding, so its Fixed parameters can be
    // tried.
    if (o.scalars == 0) {
        out.push_back({});
        return out;
    }
    // n, columns and rows are enumerated only when some form reads them, so variables that are
    // never read do not multiply the bindings.
    const bool uses_n = uses(o, Form::VecS);
    const bool matrix = uses(o, Form::MatS) || uses(o, Form::SquareMat);
    const bool rows = uses(o, Form::MatS);
    for (std::size_t i = 0; i < kScalars.size(); ++i) {
        if (!(o.scalars & (1u << i))) continue;
        for (int shape = 0; shape < 2; ++shape) {
            const bool vector = shape == 1;
            if (!(o.shapes & (vector ? VECTOR : SCALAR))) continue;
            // Counts: clamp over kNumeric with SV gives 6 scalars × (1 scalar binding + 3 vector
            // sizes) = 24 bindings. transpose gives 3 float scalars × 3 columns × 3 rows = 27, and
            // determinant, which reads no rows, gives 3 × 3 = 9.
            const bool sized = uses_n || vector;
            for (std::uint8_t n = 2; n <= 4; ++n) {
                // Breaking after the first pass leaves a single binding for an unread n, which is
                // stored as 0 below.
                if (!sized && n != 2) break;
                for (std::uint8_t c = 2; c <= 4; ++c) {
                    if (!matrix && c != 2) break;
                    for (std::uint8_t r = 2; r <= 4; ++r) {
                        if (!rows && r != 2) break;
                        out.push_back(Binding{kScalars[i], vector, sized ? n : std::uint8_t{0}, c, r});
                    }
                }
            }
        }
    }
    return out;
}

// A lower rank is a better conversion. Example: ranks {0, 1} are preferred over {0, 2}, but equal
// ranks, or {0, 2} against {1, 0}, are preferred in neither direction, which leaves no winner.
bool preferred(const Candidate& a, const Candidate& b) {
    bool strictly = false;
    for (std::size_t i = 0; i < a.ranks.size(); ++i) {
        if (a.ranks[i] > b.ranks[i]) return false;
        if (a.ranks[i] < b.ranks[i]) strictly = true;
    }
    return strictly;
}

bool is_abstract_simple(const SimpleType& t) { return is_abstract(t.scalar); }

}  // namespace

std::expected<ResolvedCall, CallError> resolve_table_call(TypeArena& arena, BuiltinFunction function,
                                                          std::span<const CallArgument> arguments) {
    auto it = table().find(function);
    if (it == table().end()) return std::unexpected(CallError{"unsupported built-in function", std::nullopt});
    const std::vector<Overload>& overloads = it->second;

    std::vector<Candidate> candidates;
    bool arity_matches = false;
    std::size_t furthest = 0;  // most leading arguments any candidate accepted
    for (const Overload& o : overloads) {
        // Overloads of another arity are skipped before any binding is tried; arity_matches
        // records whether any overload had the right count.
        if (o.params.size() != arguments.size()) continue;
        arity_matches = true;
        for (const Binding& b : bindings_of(o)) {
            Candidate c{&o, b, {}};
            bool feasible = true;
            bool abstract_param = false;
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                // Table parameters never use the Frexp, Modf or None forms, so form_type yields a
                // type here.
                SimpleType p = *form_type(o.params[i], b);
                std::optional<int> r = rank_to(arena, arguments[i].type, p);
                if (!r) {
                    feasible = false;
                    // i is the index of the rejected argument, so the maximum over all bindings is
                    // the furthest any binding got.
                    furthest = std::max(furthest, i);
                    break;
                }
                // This is tracked per binding, so only candidates that bind an abstract parameter
                // face the const-expression check below.
                abstract_param = abstract_param || is_abstract_simple(p);
                c.ranks.push_back(*r);
            }
            if (!feasible) continue;
            // An abstract parameter is allowed only when every argument is a
            // const-expression: otherwise the call is evaluated at run time.
            if (abstract_param) {
                bool all_const = true;
                for (const CallArgument& a : arguments) all_const = all_const && a.value != nullptr;
                if (!all_const) continue;
            }
            candidates.push_back(std::move(c));
        }
    }

    if (!arity_matches) {
        // Every map entry is created by add, so front() exists. When all overloads share one
        // parameter count, arity_error reports that count; otherwise a generic message states only
        // the count given.
        std::size_t expected = overloads.front().params.size();
        bool single = true;
        for (const Overload& o : overloads) single = single && o.params.size() == expected;
        if (single) return std::unexpected(arity_error(function, expected, arguments.size()));
        return std::unexpected(CallError{fmt::format("no overload of '{}' takes {} argument{}", builtin_name(function),
                                                     arguments.size(), arguments.size() == 1 ? "" : "s"),
                                         std::nullopt});
    }
    if (candidates.empty()) {
        // Point at an argument when only one can be blamed: the first one
        // that no binding accepted after all earlier ones were accepted.
        std::optional<std::size_t> culprit;
        // With a single argument, argument 0 is blamed even though furthest stayed 0.
        if (arguments.size() == 1 || furthest > 0) culprit = furthest;
        return std::unexpected(no_overload_error(arena, function, arguments, culprit));
    }

    // Takes the first candidate that is preferred over every other one. With a single candidate,
    // the inner loop has nothing to compare, so it wins at once.
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates) {
        bool wins = true;
        for (const Candidate& d : candidates)
            if (&c != &d && !preferred(c, d)) {
                wins = false;
                break;
            }
        if (wins) {
            best = &c;
            break;
        }
    }
    // No candidate beats all the others, which includes two candidates with identical ranks.
    if (!best) {
        return std::unexpected(CallError{fmt::format("ambiguous call to '{}' with the arguments {}",
                                                     builtin_name(function), argument_list(arena, arguments)),
                                         std::nullopt});
    }

    ResolvedCall call;
    call.function = function;
    // Parameter types come from the winning binding, not from the arguments, so an abstract
    // argument bound to an f32 parameter is recorded as f32.
    for (const Pattern& p : best->overload->params) call.parameters.push_back(intern(arena, *form_type(p, best->binding)));
    const Pattern& r = best->overload->result;
    const Binding& b = best->binding;
    // Result structs are built from T's shape under the binding; for example, frexp of vec2<f32>
    // gets the struct for vec2<f32>.
    if (r.form == Form::Frexp) {
        call.result = frexp_result(arena, shape_t(b, b.s));
    } else if (r.form == Form::Modf) {
        call.result = modf_result(arena, shape_t(b, b.s));
    } else if (r.form != Form::None) {
        call.result = intern(arena, *form_type(r, b));
    }
    return call;
}

}  // namespace trovik::wgsl::builtins::detail
