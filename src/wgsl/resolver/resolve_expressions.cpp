// Expressions: literals, names, operators, indexing and member access, with
// the load rule, automatic conversions of abstract numerics and constant
// evaluation of const-expressions.

#include <algorithm>

#include <fmt/format.h>

#include "wgsl/builtins/builtin_function.h"
#include "wgsl/resolver/const_eval.h"
#include "wgsl/resolver/literals.h"
#include "wgsl/resolver/resolver_state.h"

namespace trovik::wgsl {
namespace {

// Resolves each expression node to an ExpressionInfo that holds a type, an optional reference
// view, an evaluation stage and an optional constant slot. resolve_expr dispatches on the node
// kind. operand turns a resolved expression into a value: it applies the load rule to references
// and fetches any constant. convert_operand applies automatic conversions, and keeps each
// converted constant in converted_ so the operand can point at it. Unary and binary operators
// check operand shapes, fold through const_eval when every input is constant, and otherwise record
// the result type with the later stage. Indexing and member access reach through pointers, and
// either keep the reference, flagging vector components in vector_component_ so that '&' can
// reject them, or pick components out of constant bases.
EvaluationStage later(EvaluationStage a, EvaluationStage b) { return std::max(a, b); }

// Classifies a type for the operator rules. A scalar has size 1, a vector has its size, and a
// matrix has its columns in `size` and its rows in `rows`.
struct Shape {
    enum Kind : std::uint8_t { Scalar, Vector, Matrix, Other } kind = Other;
    std::uint8_t size = 0;  // vector size or matrix columns
    // Nonzero only for matrices.
    std::uint8_t rows = 0;
};

// Any other type gets the default Other shape, which binary_result rejects as an operand.
Shape shape_of(const TypeArena& arena, TypeHandle t) {
    const TypeInner& inner = arena.inner(t);
    if (std::holds_alternative<ScalarType>(inner)) return {Shape::Scalar, 1, 0};
    if (auto* v = std::get_if<VectorType>(&inner)) return {Shape::Vector, v->size, 0};
    if (auto* m = std::get_if<MatrixType>(&inner)) return {Shape::Matrix, m->columns, m->rows};
    return {};
}

// Returns whichever of the two scalars the other converts to automatically, or nullopt when
// neither converts.
std::optional<Scalar> unify(Scalar a, Scalar b) {
    if (a == b) return a;
    if (scalar_conversion_rank(a, b)) return b;
    if (scalar_conversion_rank(b, a)) return a;
    return std::nullopt;
}

// Operator spelling, used only in diagnostics. The trailing "?" covers any value outside the
// listed enumerators.
const char* op_text(BinaryOp op) {
    switch (op) {
        case BinaryOp::Mul: return "*";
        case BinaryOp::Div: return "/";
        case BinaryOp::Mod: return "%";
        case BinaryOp::Add: return "+";
        case BinaryOp::Sub: return "-";
        case BinaryOp::ShiftLeft: return "<<";
        case BinaryOp::ShiftRight: return ">>";
        case BinaryOp::Less: return "<";
        case BinaryOp::Greater: return ">";
        case BinaryOp::LessEqual: return "<=";
        case BinaryOp::GreaterEqual: return ">=";
        case BinaryOp::Equal: return "==";
        case BinaryOp::NotEqual: return "!=";
        case BinaryOp::LogicalAnd: return "&&";
        case BinaryOp::LogicalOr: return "||";
        case BinaryOp::BitAnd: return "&";
        case BinaryOp::BitOr: return "|";
        case BinaryOp::BitXor: return "^";
    }
    return "?";
}

// The component index of a swizzle letter, or -1.
int swizzle_index(char c, int& set) {
    // `set` records which letter family has been seen: 0 none yet, 1 xyzw, 2 rgba. Mixing the
    // families fails; in "xg", 'x' sets 1, and then 'g' finds set == 1 and returns -1.
    static constexpr std::string_view kXyzw = "xyzw", kRgba = "rgba";
    if (auto p = kXyzw.find(c); p != std::string_view::npos) {
        if (set == 2) return -1;
        set = 1;
        return static_cast<int>(p);
    }
    if (auto p = kRgba.find(c); p != std::string_view::npos) {
        if (set == 1) return -1;
        set = 2;
        return static_cast<int>(p);
    }
    return -1;
}

}  // namespace

// A constant always has stage Const and is never a reference. Its type comes from the value
// itself, and the value is stored in the constants table, whose slot is kept in the info.
void Resolver::set_constant(ExprId id, ConstantValue value) {
    ExpressionInfo i;
    i.type = ExpressionType{value.type, std::nullopt};
    i.stage = EvaluationStage::Const;
    i.constant = detail_->constants.push_back(std::move(value));
    set_info(id, i);
}

// Records a value that has no constant and is not a reference.
void Resolver::set_value(ExprId id, TypeHandle type, EvaluationStage stage) {
    ExpressionInfo i;
    i.type = ExpressionType{type, std::nullopt};
    i.stage = stage;
    set_info(id, i);
}

// Applies the load rule. A reference gives its store type as a Runtime value. A non-reference
// value also picks up its constant if it has one.
std::optional<Operand> Resolver::operand(ExprId id) {
    if (!resolve_expr(id)) return std::nullopt;
    const ExpressionInfo i = info(id);
    // kNoType marks an expression that resolved but yields no value.
    if (i.type.type == kNoType) {
        fail(tree_.expr(id).span, "expression has no value");
        return std::nullopt;
    }
    Operand op;
    op.type = i.type.type;
    op.stage = i.stage;
    if (i.type.is_reference()) {
        // Atomics and buffers can only be reached through their address, so loading them as plain
        // values is an error.
        if (std::holds_alternative<AtomicType>(arena_.inner(op.type))) {
            fail(tree_.expr(id).span, "an atomic cannot be loaded as a value; use atomicLoad");
            return std::nullopt;
        }
        if (std::holds_alternative<BufferType>(arena_.inner(op.type))) {
            fail(tree_.expr(id).span,
                 "a buffer cannot be loaded as a value; pass its address to bufferView, bufferArrayView or "
                 "bufferLength");
            return std::nullopt;
        }
        // Loading from memory is always a Runtime operation, whatever stage the reference
        // expression had.
        op.stage = EvaluationStage::Runtime;
        return op;
    }
    if (i.constant != ExpressionInfo::kNoConstant) op.value = detail_->constants.find(i.constant, converted_);
    return op;
}

std::optional<Operand> Resolver::convert_operand(ExprId id, const Operand& op, TypeHandle target) {
    // An operand that already has the target type is returned unchanged, without touching
    // converted_.
    if (op.type == target) return op;
    if (!conversion_rank(arena_, op.type, target)) {
        fail(tree_.expr(id).span,
             fmt::format("cannot convert '{}' to '{}'", type_name(op.type), type_name(target)));
        return std::nullopt;
    }
    Operand out = op;
    out.type = target;
    if (op.value) {
        // Only constant values are converted. const_eval::convert can fail, and its error is
        // reported at the operand's span.
        auto v = const_eval::convert(arena_, *op.value, target);
        if (!v) {
            fail(tree_.expr(id).span, v.error());
            return std::nullopt;
        }
        // The converted constant is stored in converted_, and the returned operand's value points
        // at that stored copy. A non-constant operand only has its type changed.
        converted_.push_back(std::move(*v));
        out.value = &converted_.back();
    }
    return out;
}

std::optional<Operand> Resolver::concretize_operand(ExprId id, const Operand& op) {
    // Converts to the concrete type that arena_.concretize gives for the operand's type.
    return convert_operand(id, op, arena_.concretize(op.type));
}

bool Resolver::resolve_expr(ExprId id) {
    const Expression& e = tree_.expr(id);
    tree_.prefetch_text_after(e.span);
    return std::visit(
        [&](const auto& n) -> bool {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, LiteralExpr>) {
                return resolve_literal(id, n);
            } else if constexpr (std::is_same_v<T, IdentExpr>) {
                return resolve_ident_expr(id, n);
            } else if constexpr (std::is_same_v<T, CallExpr>) {
                return resolve_call(id, n);
            } else if constexpr (std::is_same_v<T, ParenExpr>) {
                // Parentheses are transparent: they copy the inner info and its vector-component
                // flag. A parenthesized reference therefore stays a reference, and `&(v.x)` is
                // still rejected.
                if (!resolve_expr(n.inner)) return false;
                detail_->expressions[static_cast<std::uint32_t>(id)] =
                    detail_->expressions[static_cast<std::uint32_t>(n.inner)];
                vector_component_[static_cast<std::uint32_t>(id)] =
                    vector_component_[static_cast<std::uint32_t>(n.inner)];
                return true;
            } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                return resolve_unary(id, n);
            } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                return resolve_binary(id, n);
            } else if constexpr (std::is_same_v<T, IndexExpr>) {
                return resolve_index(id, n);
            } else {
                // The only remaining node kind is member access.
                return resolve_member(id, n);
            }
        },
        e.node);
}

bool Resolver::resolve_literal(ExprId id, const LiteralExpr& e) {
    Span span = tree_.expr(id).span;
    auto v = literal_value(e, tree_.text(span));
    if (!v) return fail(span, v.error());
    // f16 literals are accepted only after the module enables f16.
    if (v->scalar == kF16 && !f16_enabled_) return fail(span, "f16 requires 'enable f16;'");
    ConstantValue c;
    c.type = arena_.scalar(v->scalar);
    c.scalar = v->value;
    set_constant(id, std::move(c));
    return true;
}

bool Resolver::resolve_ident_expr(ExprId id, const IdentExpr& e) {
    const TemplatedIdent& ident = tree_.ident(e.ident);
    std::string_view name = tree_.text(ident.name);
    // Names are looked up in this order: locals, then module declarations, then built-in
    // functions, then predeclared types. A local therefore shadows a global of the same name.
    if (const LocalName* local = find_local(name)) {
        // The resolution is recorded before the template-list check, so it is stored even when
        // that check fails.
        set_resolution(e.ident, local->resolution);
        if (ident.has_template_list()) return fail(ident.span(), fmt::format("'{}' takes no template arguments", name));
        set_info(id, local->use);
        return true;
    }
    if (auto global = find_global(name)) {
        set_resolution(e.ident, Resolution{ResolutionKind::ModuleDecl, *global, 0});
        const GlobalDecl decl = tree_.decls[*global];
        if (std::holds_alternative<FunctionDecl>(decl.node))
            return fail(ident.name.span, fmt::format("function '{}' cannot be used as a value", name));
        if (std::holds_alternative<StructDecl>(decl.node) || std::holds_alternative<AliasDecl>(decl.node))
            return fail(ident.name.span, fmt::format("type '{}' cannot be used as a value", name));
        if (ident.has_template_list()) return fail(ident.span(), fmt::format("'{}' takes no template arguments", name));
        // Resolves the global on demand before its use info is read.
        if (!ensure_global(*global)) return false;
        const ExpressionInfo use = detail_->global_use(*global);
        // A global whose use info has no type yet is reported as used before it is declared.
        if (use.type.type == kNoType)
            return fail(ident.name.span, fmt::format("'{}' is used before it is declared", name));
        set_info(id, use);
        return true;
    }
    if (builtins::find_builtin_function(name))
        return fail(ident.name.span, fmt::format("built-in function '{}' cannot be used as a value", name));
    bool found = false;
    {
        // A predeclared type name used as a value.
        std::optional<ParseError> saved = error_;
        // predeclared_type is called only to learn whether the name is a type. error_ is saved and
        // restored around the call, so any error it records is discarded.
        auto t = predeclared_type(e.ident, name, found);
        (void)t;
        error_ = saved;
    }
    if (found) return fail(ident.name.span, fmt::format("type '{}' cannot be used as a value", name));
    return fail(ident.name.span, fmt::format("unresolved identifier '{}'", name));
}

bool Resolver::resolve_unary(ExprId id, const UnaryExpr& e) {
    Span span = tree_.expr(id).span;
    // Address-of reads the operand's raw info instead of calling operand, because the load rule
    // would drop the reference it needs.
    if (e.op == UnaryOp::AddressOf) {
        if (!resolve_expr(e.operand)) return false;
        const ExpressionInfo i = info(e.operand);
        if (!i.type.is_reference()) return fail(span, "'&' needs a reference to memory (a variable or part of one)");
        // Components of a vector in memory cannot be addressed individually.
        if (vector_component_[static_cast<std::uint32_t>(e.operand)])
            return fail(span, "cannot take the address of a vector component");
        // The pointer keeps the reference's address space and access mode.
        TypeHandle p = arena_.pointer(i.type.type, i.type.reference->space, i.type.reference->access);
        set_value(id, p, EvaluationStage::Runtime);
        return true;
    }
    auto op = operand(e.operand);
    if (!op) return false;
    // Dereferencing yields a reference view of the pointee at Runtime stage.
    if (e.op == UnaryOp::Deref) {
        auto* p = std::get_if<PointerType>(&arena_.inner(op->type));
        if (!p) return fail(span, fmt::format("cannot dereference a value of type '{}'", type_name(op->type)));
        ExpressionInfo i;
        i.type = ExpressionType{p->base, ReferenceView{p->space, p->access}};
        i.stage = EvaluationStage::Runtime;
        set_info(id, i);
        return true;
    }
    Shape shape = shape_of(arena_, op->type);
    auto s = arena_.scalar_of(op->type);
    bool ok = false;
    const char* what = "";
    // Only scalars and vectors are accepted. Negate needs a signed numeric type, Not needs bool,
    // and Complement needs an integer. For any other shape `ok` stays false, and only the operator
    // text is chosen for the error.
    if (shape.kind == Shape::Scalar || shape.kind == Shape::Vector) {
        switch (e.op) {
            case UnaryOp::Negate: ok = is_signed(*s) && is_numeric(*s); what = "-"; break;
            case UnaryOp::Not: ok = s->kind == ScalarKind::Bool; what = "!"; break;
            case UnaryOp::Complement: ok = is_integer(*s); what = "~"; break;
            default: break;
        }
    } else {
        what = e.op == UnaryOp::Negate ? "-" : e.op == UnaryOp::Not ? "!" : "~";
    }
    if (!ok) return fail(span, fmt::format("operator '{}' cannot be applied to '{}'", what, type_name(op->type)));
    if (op->value) {
        auto v = const_eval::unary(arena_, e.op, *op->value);
        if (!v) return fail(span, v.error());
        set_constant(id, std::move(*v));
        return true;
    }
    // A unary operator that is not folded keeps the operand's type and stage.
    set_value(id, op->type, op->stage);
    return true;
}

// `lhs` and `rhs` are in/out: on success they hold the types the operands must be converted to,
// and the return value is the result type.
std::optional<TypeHandle> Resolver::binary_result(Span span, BinaryOp op, TypeHandle& lhs, TypeHandle& rhs) {
    Shape l = shape_of(arena_, lhs);
    Shape r = shape_of(arena_, rhs);
    auto mismatch = [&]() -> std::optional<TypeHandle> {
        fail(span, fmt::format("operator '{}' cannot be applied to '{}' and '{}'", op_text(op), type_name(lhs),
                               type_name(rhs)));
        return std::nullopt;
    };
    if (l.kind == Shape::Other || r.kind == Shape::Other) return mismatch();
    // These dereferences are made safe by the Other check above: only scalars, vectors and
    // matrices reach them.
    Scalar ls = *arena_.scalar_of(lhs);
    Scalar rs = *arena_.scalar_of(rhs);

    if (op == BinaryOp::ShiftLeft || op == BinaryOp::ShiftRight) {
        // Shifts need an integer scalar or vector on the left and a right operand of the same
        // shape and size. The right side is converted to u32 components, and the result keeps the
        // left type.
        if (l.kind == Shape::Matrix || r.kind != l.kind || l.size != r.size || !is_integer(ls)) return mismatch();
        if (!scalar_conversion_rank(rs, kU32)) return mismatch();
        rhs = arena_.with_scalar(rhs, kU32);
        return lhs;
    }
    // All other operators first unify the two component scalars. Operands whose scalars cannot be
    // unified fail regardless of their shape.
    auto s = unify(ls, rs);
    if (!s) return mismatch();
    auto apply = [&] {
        lhs = arena_.with_scalar(lhs, *s);
        rhs = arena_.with_scalar(rhs, *s);
    };
    switch (op) {
        case BinaryOp::Add:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod: {
            if (!is_numeric(*s)) return mismatch();
            // Matrix arithmetic is float-only. Add and Sub need two matrices of identical shape.
            // Mul accepts a scalar, a vector or a matrix on the other side. Div and Mod with a
            // matrix are rejected.
            if (l.kind == Shape::Matrix || r.kind == Shape::Matrix) {
                if (!is_float(*s)) return mismatch();
                apply();
                if (op == BinaryOp::Add || op == BinaryOp::Sub) {
                    if (l.kind != Shape::Matrix || r.kind != Shape::Matrix || l.size != r.size || l.rows != r.rows)
                        return mismatch();
                    return lhs;
                }
                if (op != BinaryOp::Mul) return mismatch();
                if (l.kind == Shape::Scalar) return rhs;
                if (r.kind == Shape::Scalar) return lhs;
                // matCxR * vecC gives vecR. For example, mat3x2 has size 3 and rows 2, so times
                // vec3 it gives vec2.
                if (l.kind == Shape::Matrix && r.kind == Shape::Vector) {
                    if (l.size != r.size) return mismatch();
                    return arena_.vector(l.rows, *s);
                }
                // vecR * matCxR gives vecC.
                if (l.kind == Shape::Vector && r.kind == Shape::Matrix) {
                    if (l.size != r.rows) return mismatch();
                    return arena_.vector(r.size, *s);
                }
                // matAxB * matCxA gives matCxB, so mat2x3 * mat4x2 gives mat4x3. The left column
                // count must equal the right row count.
                if (l.size != r.rows) return mismatch();
                return arena_.matrix(r.size, l.rows, *s);
            }
            if (l.kind == Shape::Vector && r.kind == Shape::Vector && l.size != r.size) return mismatch();
            apply();
            // A scalar may be mixed with a vector. The result is the vector side's type, or the
            // shared scalar type when both are scalars.
            return l.kind == Shape::Vector ? lhs : rhs;
        }
        case BinaryOp::Equal:
        case BinaryOp::NotEqual:
        case BinaryOp::Less:
        case BinaryOp::Greater:
        case BinaryOp::LessEqual:
        case BinaryOp::GreaterEqual: {
            // Comparisons need the same non-matrix shape on both sides. Bools may only be tested
            // with == and !=. The result is bool, or a bool vector of the same size.
            if (l.kind == Shape::Matrix || l.kind != r.kind || l.size != r.size) return mismatch();
            if (s->kind == ScalarKind::Bool && op != BinaryOp::Equal && op != BinaryOp::NotEqual) return mismatch();
            apply();
            return l.kind == Shape::Vector ? arena_.vector(l.size, kBool) : arena_.scalar(kBool);
        }
        case BinaryOp::LogicalAnd:
        case BinaryOp::LogicalOr:
            // && and || accept only bool scalars, so no conversion is needed.
            if (l.kind != Shape::Scalar || r.kind != Shape::Scalar || s->kind != ScalarKind::Bool) return mismatch();
            return lhs;
        case BinaryOp::BitAnd:
        case BinaryOp::BitOr:
        case BinaryOp::BitXor:
            if (l.kind == Shape::Matrix || l.kind != r.kind || l.size != r.size) return mismatch();
            // Bitwise operators accept integer or bool components of the same non-matrix shape.
            if (!is_integer(*s) && s->kind != ScalarKind::Bool) return mismatch();
            apply();
            return lhs;
        default: return mismatch();
    }
}

// An integer division or remainder by zero, or a shift by at least the bit
// width, is an error when the right operand is a const-expression, also when
// the left one is only known later (an override or a run-time value).
bool Resolver::check_constant_right_operand(Span span, BinaryOp op, TypeHandle lhs, const ConstantValue& rhs) {
    // Only Div, Mod and the shifts are checked here. Other operators return true at once.
    const bool shift = op == BinaryOp::ShiftLeft || op == BinaryOp::ShiftRight;
    if (!shift && op != BinaryOp::Div && op != BinaryOp::Mod) return true;
    auto s = arena_.scalar_of(lhs);
    // AbstractInt and non-integer left operands are not checked here.
    if (!s || !is_integer(*s) || s->kind == ScalarKind::AbstractInt) return true;
    std::vector<const ConstantValue*> components;
    // A scalar right operand is checked as a single component. A vector right operand has each of
    // its components checked.
    if (rhs.components.empty()) components.push_back(&rhs);
    for (const ConstantValue& c : rhs.components) components.push_back(&c);
    for (const ConstantValue* c : components) {
        const std::int64_t v = const_eval::as_int(*c);
        if (!shift && v == 0) return fail(span, "integer division by zero");
        // The shift bound is a fixed 32 for every concrete integer type that reaches this check.
        if (shift && v >= 32) return fail(span, fmt::format("shift by {} is not less than the bit width 32", v));
    }
    return true;
}

bool Resolver::resolve_binary(ExprId id, const BinaryExpr& e) {
    Span span = tree_.expr(id).span;
    auto lhs = operand(e.lhs);
    if (!lhs) return false;
    auto rhs = operand(e.rhs);
    if (!rhs) return false;
    TypeHandle lt = lhs->type, rt = rhs->type;
    // binary_result rewrites lt and rt to the types each operand must be converted to. Both
    // conversions must succeed before anything is folded.
    auto result = binary_result(span, e.op, lt, rt);
    if (!result) return false;
    auto lc = convert_operand(e.lhs, *lhs, lt);
    if (!lc) return false;
    auto rc = convert_operand(e.rhs, *rhs, rt);
    if (!rc) return false;
    if (lc->value && rc->value) {
        auto v = const_eval::binary(arena_, e.op, *lc->value, *rc->value, *result);
        if (!v) return fail(span, v.error());
        set_constant(id, std::move(*v));
        return true;
    }
    // When only the right operand is constant, it is still checked for division by zero and
    // oversized shifts. The result then takes the later stage of the two operands.
    if (rc->value && !check_constant_right_operand(span, e.op, lt, *rc->value)) return false;
    set_value(id, *result, later(lhs->stage, rhs->stage));
    return true;
}

bool Resolver::resolve_index(ExprId id, const IndexExpr& e) {
    Span span = tree_.expr(id).span;
    if (!resolve_expr(e.base)) return false;
    ExpressionInfo base = info(e.base);
    if (base.type.type == kNoType) return fail(tree_.expr(e.base).span, "expression has no value");
    // A pointer is indexed through as if it were a reference to its pointee, at Runtime and with
    // no constant.
    if (!base.type.is_reference()) {
        // Indexing through a pointer reaches the memory it points at.
        if (auto* p = std::get_if<PointerType>(&arena_.inner(base.type.type))) {
            base.type = ExpressionType{p->base, ReferenceView{p->space, p->access}};
            base.stage = EvaluationStage::Runtime;
            base.constant = ExpressionInfo::kNoConstant;
        }
    }
    auto index = operand(e.index);
    if (!index) return false;
    auto is = arena_.scalar_of(index->type);
    // The index must be a scalar of integer type. Vectors of integers are rejected.
    if (!std::holds_alternative<ScalarType>(arena_.inner(index->type)) || !is || !is_integer(*is))
        return fail(tree_.expr(e.index).span,
                    fmt::format("index must be an integer, not '{}'", type_name(index->type)));
    const TypeInner& inner = arena_.inner(base.type.type);
    TypeHandle element = kNoType;
    std::optional<std::uint32_t> count;
    bool component = false;
    if (auto* v = std::get_if<VectorType>(&inner)) {
        element = arena_.scalar(v->scalar);
        count = v->size;
        // Only vector elements are flagged, so that '&' can reject them.
        component = true;
    } else if (auto* m = std::get_if<MatrixType>(&inner)) {
        element = arena_.vector(m->rows, m->scalar);
        count = m->columns;
    } else if (auto* a = std::get_if<ArrayType>(&inner)) {
        element = a->element;
        // An array without a constant count leaves `count` empty. For such arrays, only negative
        // constant indices are rejected.
        if (auto* c = std::get_if<ArraySizeConstant>(&a->size)) count = c->count;
    } else {
        return fail(span, fmt::format("cannot index a value of type '{}'", type_name(base.type.type)));
    }
    if (index->value) {
        std::int64_t i = std::get<std::int64_t>(index->value->scalar);
        // A constant index is bounds-checked against the known count. For example, index 3 on a
        // vec3 fails with the message "(0..2)".
        if (i < 0 || (count && i >= static_cast<std::int64_t>(*count)))
            return fail(tree_.expr(e.index).span,
                        count ? fmt::format("index {} is out of bounds for '{}' (0..{})", i,
                                            type_name(base.type.type), *count - 1)
                              : fmt::format("index {} is out of bounds", i));
        // A constant base that is not a reference is folded by taking its component at index i.
        if (base.constant != ExpressionInfo::kNoConstant && !base.type.is_reference()) {
            ConstantValue v = detail_->constants.find(base.constant, converted_)->components[static_cast<std::size_t>(i)];
            set_constant(id, std::move(v));
            return true;
        }
    }
    ExpressionInfo out;
    // Indexing a reference yields a reference to the element with the same address space and
    // access, always at Runtime stage.
    if (base.type.is_reference()) {
        out.type = ExpressionType{element, base.type.reference};
        out.stage = EvaluationStage::Runtime;
        set_info(id, out);
        vector_component_[static_cast<std::uint32_t>(id)] = component;
        return true;
    }
    EvaluationStage stage = later(base.stage, index->stage);
    // An abstract constant indexed at run time is concretized first.
    if (stage != EvaluationStage::Const) element = arena_.concretize(element);
    out.type = ExpressionType{element, std::nullopt};
    out.stage = stage;
    set_info(id, out);
    return true;
}

bool Resolver::resolve_member(ExprId id, const MemberExpr& e) {
    if (!resolve_expr(e.base)) return false;
    ExpressionInfo base = info(e.base);
    Span span = tree_.expr(id).span;
    if (base.type.type == kNoType) return fail(tree_.expr(e.base).span, "expression has no value");
    if (!base.type.is_reference()) {
        if (auto* p = std::get_if<PointerType>(&arena_.inner(base.type.type))) {
            base.type = ExpressionType{p->base, ReferenceView{p->space, p->access}};
            base.stage = EvaluationStage::Runtime;
            base.constant = ExpressionInfo::kNoConstant;
        }
    }
    std::string_view name = tree_.text(e.member);
    const TypeInner& inner = arena_.inner(base.type.type);
    // Constant components are read only from bases that are not references.
    const ConstantValue* base_value =
        base.constant != ExpressionInfo::kNoConstant && !base.type.is_reference()
            ? detail_->constants.find(base.constant, converted_)
            : nullptr;
    // Struct members are found by name, and the member's position is also its index in a
    // constant's components.
    if (auto* st = std::get_if<StructType>(&inner)) {
        for (std::size_t i = 0; i < st->members.size(); ++i) {
            if (st->members[i].name != name) continue;
            if (base_value) {
                ConstantValue v = base_value->components[i];
                set_constant(id, std::move(v));
                return true;
            }
            ExpressionInfo out;
            out.type = ExpressionType{st->members[i].type, base.type.reference};
            // A member of a reference is itself a reference at Runtime. A member of a plain value
            // keeps the base's stage.
            out.stage = base.type.is_reference() ? EvaluationStage::Runtime : base.stage;
            set_info(id, out);
            return true;
        }
        return fail(e.member.span,
                    fmt::format("'{}' has no member named '{}'", type_name(base.type.type), name));
    }
    auto* v = std::get_if<VectorType>(&inner);
    if (!v) return fail(span, fmt::format("'{}' has no member named '{}'", type_name(base.type.type), name));
    // A swizzle has from one to four letters.
    if (name.empty() || name.size() > 4) return fail(e.member.span, fmt::format("invalid swizzle '{}'", name));
    int set = 0;
    std::vector<int> indices;
    for (char c : name) {
        int i = swizzle_index(c, set);
        // Every letter must name a component that exists, so "z" on a vec2 fails.
        if (i < 0 || i >= v->size)
            return fail(e.member.span, fmt::format("invalid swizzle '{}' for '{}'", name, type_name(base.type.type)));
        indices.push_back(i);
    }
    Scalar s = v->scalar;
    // A one-letter swizzle gives a scalar. Longer swizzles give a vector with one component per
    // letter, in the order the letters appear.
    TypeHandle result = indices.size() == 1 ? arena_.scalar(s) : arena_.vector(static_cast<std::uint8_t>(indices.size()), s);
    if (base_value) {
        ConstantValue out;
        if (indices.size() == 1) {
            out = base_value->components[static_cast<std::size_t>(indices[0])];
        } else {
            out.type = result;
            for (int i : indices) out.components.push_back(base_value->components[static_cast<std::size_t>(i)]);
        }
        set_constant(id, std::move(out));
        return true;
    }
    ExpressionInfo out;
    // A one-letter swizzle of a reference stays a reference and is flagged as a vector component.
    // A longer swizzle of a reference loads a Runtime value instead.
    if (indices.size() == 1 && base.type.is_reference()) {
        out.type = ExpressionType{result, base.type.reference};
        out.stage = EvaluationStage::Runtime;
        set_info(id, out);
        vector_component_[static_cast<std::uint32_t>(id)] = true;
        return true;
    }
    if (base.type.is_reference() && std::holds_alternative<AtomicType>(arena_.inner(base.type.type)))
        return fail(span, "an atomic cannot be loaded as a value");
    out.type = ExpressionType{result, std::nullopt};
    out.stage = base.type.is_reference() ? EvaluationStage::Runtime : base.stage;
    set_info(id, out);
    return true;
}

}  // namespace trovik::wgsl
