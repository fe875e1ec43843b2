// Value constructors: zero values, conversions, component-wise vector and
// matrix construction, array and struct constructors, and the forms that
// infer their component type (`vec3(...)`, `array(...)`).

#include <fmt/format.h>

#include "wgsl/resolver/const_eval.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {
namespace {

// Resolves WGSL value-constructor calls to a type and evaluation stage, and folds them to a
// constant when every argument is constant. resolve_constructor takes an explicit target type, and
// resolve_inferred_constructor derives one from the arguments: an array element type, or a common
// vector or matrix scalar chosen by conversion rank. Both gather the arguments through operand and
// then hand them to construct. construct checks that the type can be constructed, makes a zero
// value when there are no arguments, and otherwise dispatches on scalar, vector, matrix, array or
// struct. Each argument is converted through convert_operand and its constant components are
// collected; when any argument has no value, only a type and stage are recorded.
bool is_constructible(const TypeArena& arena, TypeHandle t) {
    const TypeInner& inner = arena.inner(t);
    if (std::holds_alternative<ScalarType>(inner) || std::holds_alternative<VectorType>(inner) ||
        std::holds_alternative<MatrixType>(inner))
        return true;
    // An array can be constructed only when its size is a constant count and its element type can
    // itself be constructed; arrays sized any other way are rejected.
    if (auto* a = std::get_if<ArrayType>(&inner))
        return std::holds_alternative<ArraySizeConstant>(a->size) && is_constructible(arena, a->element);
    // A struct can be constructed only if every member type can be, checked recursively.
    if (auto* s = std::get_if<StructType>(&inner)) {
        for (const StructMember& m : s->members)
            if (!is_constructible(arena, m.type)) return false;
        return true;
    }
    return false;
}

// The number of scalars in a value of type `t`, saturating at `limit`.
std::uint64_t scalar_count(const TypeArena& arena, TypeHandle t, std::uint64_t limit) {
    const TypeInner& inner = arena.inner(t);
    if (auto* v = std::get_if<VectorType>(&inner)) return v->size;
    if (auto* m = std::get_if<MatrixType>(&inner)) return std::uint64_t{m->columns} * m->rows;
    if (auto* a = std::get_if<ArrayType>(&inner)) {
        auto* c = std::get_if<ArraySizeConstant>(&a->size);
        // A size that is not a constant count gives zero, which makes the whole array count as
        // zero scalars.
        std::uint64_t count = c ? c->count : 0;
        std::uint64_t element = scalar_count(arena, a->element, limit);
        // Tests `element > limit / count` instead of multiplying, so the product cannot overflow.
        // For `array<f32, 100000000>` with limit 2^20, `limit / count` is 0 and 1 > 0, so it
        // returns limit + 1.
        return count != 0 && element > limit / count ? limit + 1 : count * element;
    }
    if (auto* s = std::get_if<StructType>(&inner)) {
        std::uint64_t total = 0;
        for (const StructMember& m : s->members) {
            total += scalar_count(arena, m.type, limit);
            // Saturates after each member so the total cannot grow without bound. Any result above
            // `limit` only means "too many".
            if (total > limit) return limit + 1;
        }
        return total;
    }
    // Scalars, and any type not matched above, count as one scalar.
    return 1;
}

// Zero values larger than this are not evaluated as constants (they stay
// runtime values), so that `array<f32, 100000000>()` costs no memory.
constexpr std::uint64_t kMaxConstantScalars = 1u << 20;

}  // namespace

// Requires `type` to hold a value, because it is dereferenced without a check. If any argument
// fails to resolve, this returns false at once; operand has already reported the error.
bool Resolver::resolve_constructor(ExprId id, const CallExpr& e, std::optional<TypeHandle> type) {
    std::vector<Operand> args;
    for (ExprId a : tree_.list(e.args)) {
        auto op = operand(a);
        if (!op) return false;
        args.push_back(*op);
    }
    return construct(id, e, *type, args);
}

bool Resolver::resolve_inferred_constructor(ExprId id, const CallExpr& e, std::string_view name) {
    Span span = tree_.expr(id).span;
    std::vector<Operand> args;
    for (ExprId a : tree_.list(e.args)) {
        auto op = operand(a);
        if (!op) return false;
        args.push_back(*op);
    }
    auto arg_list = tree_.list(e.args);
    if (name == "array") {
        // With no arguments there is nothing to infer an element type from, so an empty `array()`
        // is an error here rather than a zero value.
        if (args.empty()) return fail(span, "array() needs arguments to infer its element type");
        TypeHandle element = args[0].type;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Widens the element type as it goes. An argument that converts to the current element
            // type keeps that type. If instead the current element type converts to the argument's
            // type, the argument's type becomes the element type. When neither converts, the two
            // types have no common type.
            if (conversion_rank(arena_, args[i].type, element)) continue;
            if (conversion_rank(arena_, element, args[i].type)) {
                element = args[i].type;
                continue;
            }
            return fail(tree_.expr(arg_list[i]).span,
                        fmt::format("array elements of types '{}' and '{}' have no common type", type_name(element),
                                    type_name(args[i].type)));
        }
        // The inferred array length is the number of arguments. construct then converts each
        // argument to the final element type.
        TypeHandle t = arena_.array(element, ArraySizeConstant{static_cast<std::uint32_t>(args.size())});
        return construct(id, e, t, args);
    }
    // vecN / matCxR: the common scalar of the arguments.
    std::optional<Scalar> scalar;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto s = arena_.scalar_of(args[i].type);
        const TypeInner& inner = arena_.inner(args[i].type);
        // Each argument must have a scalar component type and must not be an atomic.
        if (!s || std::holds_alternative<AtomicType>(inner))
            return fail(tree_.expr(arg_list[i]).span,
                        fmt::format("'{}' cannot be a {} component", type_name(args[i].type), name));
        if (!scalar) {
            scalar = *s;
            continue;
        }
        if (*scalar == *s) continue;
        // Uses the same widening rule as for arrays, but on the scalar component types only, so
        // `vec3(1, 2.0, x)` compares the scalars of each argument.
        if (scalar_conversion_rank(*s, *scalar)) continue;
        if (scalar_conversion_rank(*scalar, *s)) {
            scalar = *s;
            continue;
        }
        return fail(tree_.expr(arg_list[i]).span,
                    fmt::format("'{}' does not match the other {} components", type_name(args[i].type), name));
    }
    // With no arguments, `vecN()` defaults to AbstractInt components and `matCxR()` to
    // AbstractFloat.
    if (!scalar) scalar = name[0] == 'm' ? kAbstractFloat : kAbstractInt;
    TypeHandle t = 0;
    if (name[0] == 'v') {
        // Reads the size from the digit at index 3 of the name, so "vec3" gives size 3.
        t = arena_.vector(static_cast<std::uint8_t>(name[3] - '0'), *scalar);
    } else {
        // Integer literals in a matrix constructor become AbstractFloat. Any other non-float
        // scalar is rejected on the next line.
        if (scalar->kind == ScalarKind::AbstractInt) scalar = kAbstractFloat;
        if (!is_float(*scalar)) return fail(span, "matrix components must be floating point");
        // For "mat2x3", index 3 gives 2 columns and index 5 gives 3 rows.
        t = arena_.matrix(static_cast<std::uint8_t>(name[3] - '0'), static_cast<std::uint8_t>(name[5] - '0'), *scalar);
    }
    return construct(id, e, t, args);
}

bool Resolver::construct(ExprId id, const CallExpr& e, TypeHandle type, std::span<const Operand> args) {
    Span span = tree_.expr(id).span;
    auto arg_list = tree_.list(e.args);
    if (!is_constructible(arena_, type))
        return fail(span, fmt::format("'{}' cannot be constructed", type_name(type)));
    if (args.empty()) {
        // A zero value of more than kMaxConstantScalars scalars is recorded as a runtime value and
        // never built. Smaller zero values become constants.
        if (scalar_count(arena_, type, kMaxConstantScalars) > kMaxConstantScalars) {
            set_value(id, type, EvaluationStage::Runtime);
            return true;
        }
        set_constant(id, const_eval::zero_value(arena_, type));
        return true;
    }
    EvaluationStage stage = EvaluationStage::Const;
    bool all_const = true;
    for (const Operand& a : args) {
        // The result stage is the latest stage among the arguments.
        stage = std::max(stage, a.stage);
        // Set only if every argument carries a constant value. The components loops below skip
        // arguments without a value, and this flag makes finish discard that partly filled value.
        all_const = all_const && a.value;
    }
    auto finish = [&](std::optional<ConstantValue> value) {
        if (value && all_const) {
            set_constant(id, std::move(*value));
        } else {
            // A result that is not folded but whose stage is still Const is recorded as Runtime.
            // Override and Runtime stages are kept as they are.
            set_value(id, type, stage == EvaluationStage::Const ? EvaluationStage::Runtime : stage);
        }
        return true;
    };
    // Converts argument i to `target` automatically, keeping its value.
    auto convert_arg = [&](std::size_t i, TypeHandle target) -> std::optional<Operand> {
        return convert_operand(arg_list[i], args[i], target);
    };
    const TypeInner& inner = arena_.inner(type);
    auto wrong = [&](std::string why) { return fail(span, fmt::format("invalid constructor for '{}': {}", type_name(type), why)); };

    // A scalar constructor is an explicit value conversion through value_convert, such as
    // `i32(1.5)`, rather than the automatic conversion that convert_arg applies. value_convert can
    // fail, and that error is reported at the argument.
    if (auto* st = std::get_if<ScalarType>(&inner)) {
        if (args.size() != 1) return wrong("expected one argument");
        const Operand& a = args[0];
        if (!std::holds_alternative<ScalarType>(arena_.inner(a.type)))
            return fail(tree_.expr(arg_list[0]).span,
                        fmt::format("cannot convert '{}' to '{}'", type_name(a.type), type_name(type)));
        if (!a.value) return finish(std::nullopt);
        auto v = const_eval::value_convert(arena_, *a.value, st->scalar);
        if (!v) return fail(tree_.expr(arg_list[0]).span, v.error());
        return finish(std::move(*v));
    }
    if (auto* vt = std::get_if<VectorType>(&inner)) {
        TypeHandle component = arena_.scalar(vt->scalar);
        // With one argument, a scalar is converted and then splatted to every component, and a
        // vector of the same size is value-converted as a whole. A vector of any other size goes
        // on to the component-wise path and fails its count check there.
        if (args.size() == 1) {
            const TypeInner& a = arena_.inner(args[0].type);
            if (std::holds_alternative<ScalarType>(a)) {
                auto c = convert_arg(0, component);
                if (!c) return false;
                if (!c->value) return finish(std::nullopt);
                return finish(const_eval::splat(arena_, *c->value, vt->size));
            }
            if (auto* av = std::get_if<VectorType>(&a); av && av->size == vt->size) {
                if (!args[0].value) return finish(std::nullopt);
                auto v = const_eval::value_convert(arena_, *args[0].value, vt->scalar);
                if (!v) return fail(tree_.expr(arg_list[0]).span, v.error());
                return finish(std::move(*v));
            }
        }
        // Component-wise form: each scalar counts as one component and each vector counts its
        // size. For example, `vec4(v2, 1, 2)` counts 2 + 1 + 1 = 4.
        ConstantValue value;
        value.type = type;
        std::size_t count = 0;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const TypeInner& a = arena_.inner(args[i].type);
            if (std::holds_alternative<ScalarType>(a)) {
                auto c = convert_arg(i, component);
                if (!c) return false;
                ++count;
                if (c->value) value.components.push_back(*c->value);
            } else if (auto* av = std::get_if<VectorType>(&a)) {
                // A vector argument is converted automatically to a vector of the target scalar
                // type, and its components are flattened into the result.
                auto c = convert_arg(i, arena_.vector(av->size, vt->scalar));
                if (!c) return false;
                count += av->size;
                if (c->value)
                    for (const ConstantValue& v : c->value->components) value.components.push_back(v);
            } else {
                return fail(tree_.expr(arg_list[i]).span,
                            fmt::format("'{}' cannot be a vector component", type_name(args[i].type)));
            }
        }
        if (count != vt->size) return wrong(fmt::format("{} components given, {} needed", count, vt->size));
        return finish(std::move(value));
    }
    if (auto* mt = std::get_if<MatrixType>(&inner)) {
        TypeHandle column = arena_.vector(mt->rows, mt->scalar);
        TypeHandle component = arena_.scalar(mt->scalar);
        if (args.size() == 1) {
            auto* am = std::get_if<MatrixType>(&arena_.inner(args[0].type));
            // A single argument must be a matrix of exactly the same shape. It is then
            // value-converted, which allows a change of scalar type.
            if (!am || am->columns != mt->columns || am->rows != mt->rows)
                return wrong("expected a matrix of the same shape, its columns or its components");
            if (!args[0].value) return finish(std::nullopt);
            auto v = const_eval::value_convert(arena_, *args[0].value, mt->scalar);
            if (!v) return fail(tree_.expr(arg_list[0]).span, v.error());
            return finish(std::move(*v));
        }
        ConstantValue value;
        value.type = type;
        // Column form: one argument per column, each converted to a column vector of `rows`
        // components.
        if (args.size() == mt->columns) {
            for (std::size_t i = 0; i < args.size(); ++i) {
                auto c = convert_arg(i, column);
                if (!c) return false;
                if (c->value) value.components.push_back(*c->value);
            }
            return finish(std::move(value));
        }
        if (args.size() == static_cast<std::size_t>(mt->columns) * mt->rows) {
            ConstantValue col;
            for (std::size_t i = 0; i < args.size(); ++i) {
                auto c = convert_arg(i, component);
                if (!c) return false;
                if (c->value) col.components.push_back(*c->value);
                // Scalar form: the arguments are grouped into columns of `rows` each. For mat2x3,
                // which takes 6 arguments, i = 2 closes column 0 and i = 5 closes column 1.
                if ((i + 1) % mt->rows == 0) {
                    col.type = column;
                    value.components.push_back(std::move(col));
                    col = ConstantValue{};
                }
            }
            return finish(std::move(value));
        }
        return wrong(fmt::format("{} arguments given", args.size()));
    }
    if (auto* at = std::get_if<ArrayType>(&inner)) {
        // is_constructible has already ensured that the size is a constant count, so std::get does
        // not throw here.
        std::uint32_t count = std::get<ArraySizeConstant>(at->size).count;
        if (args.size() != count) return wrong(fmt::format("{} elements given, {} needed", args.size(), count));
        ConstantValue value;
        value.type = type;
        TypeHandle element = at->element;
        for (std::size_t i = 0; i < args.size(); ++i) {
            auto c = convert_arg(i, element);
            if (!c) return false;
            if (c->value) value.components.push_back(*c->value);
        }
        return finish(std::move(value));
    }
    if (auto* st = std::get_if<StructType>(&inner)) {
        if (args.size() != st->members.size())
            return wrong(fmt::format("{} members given, {} needed", args.size(), st->members.size()));
        std::vector<TypeHandle> members;
        for (const StructMember& m : st->members) members.push_back(m.type);
        ConstantValue value;
        value.type = type;
        // Arguments are matched to struct members by position and converted to each member's type.
        for (std::size_t i = 0; i < args.size(); ++i) {
            auto c = convert_arg(i, members[i]);
            if (!c) return false;
            if (c->value) value.components.push_back(*c->value);
        }
        return finish(std::move(value));
    }
    // Not reached for types that pass is_constructible, because every kind it accepts is handled
    // above.
    return wrong("not constructible");
}

}  // namespace trovik::wgsl
