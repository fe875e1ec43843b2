#pragma once
// Floating-point arithmetic of a built-in function's defining formula, one
// operation at a time in the formula's type. Every intermediate value is
// rounded to f16, f32 or AbstractFloat; the first one that is not finite in
// that type is an error of the whole evaluation, even when the final result
// would fit (`cross` of vectors whose products overflow f32 but cancel out).
// After an error the remaining steps still run but are not checked.

#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "wgsl/resolver/const_eval.h"
#include "wgsl/types.h"

namespace trovik::wgsl::builtins {

class FloatSteps {
public:
    FloatSteps(Scalar scalar, std::string_view function) : scalar_(scalar), function_(function) {}

    double add(double a, double b) { return step(a + b, a, "+", b); }
    double sub(double a, double b) { return step(a - b, a, "-", b); }
    double mul(double a, double b) { return step(a * b, a, "*", b); }
    double div(double a, double b) { return step(a / b, a, "/", b); }
    double sqrt(double a) { return step(std::sqrt(a), a, "sqrt", a); }

    // e1[0] * e2[0] + e1[1] * e2[1] + ..., summed from the first component.
    double dot(std::span<const double> e1, std::span<const double> e2) {
        double sum = mul(e1[0], e2[0]);
        for (std::size_t i = 1; i < e1.size(); ++i) sum = add(sum, mul(e1[i], e2[i]));
        return sum;
    }
    // sqrt(e[0]^2 + e[1]^2 + ...) for a vector; |e| for a scalar.
    double length(std::span<const double> e) {
        if (e.size() == 1) return std::fabs(e[0]);
        return sqrt(dot(e, e));
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    double step(double x, double a, std::string_view op, double b) {
        if (error_) return x;
        auto r = const_eval::round_float(scalar_, x);
        if (r) return *r;
        const std::string what =
            op == "sqrt" ? fmt::format("sqrt({})", text(a)) : fmt::format("{} {} {}", text(a), op, text(b));
        error_ = fmt::format("'{}': the intermediate value {} is not representable in {}", function_, what,
                             scalar_name());
        return x;
    }
    // An operand in its shortest form in the type (f32 operands are exact floats).
    std::string text(double x) const {
        if (scalar_.kind == ScalarKind::Float && scalar_.width == 4 && std::fabs(x) <= FLT_MAX)
            return fmt::format("{}", static_cast<float>(x));
        return fmt::format("{}", x);
    }
    std::string_view scalar_name() const {
        if (scalar_.kind == ScalarKind::AbstractFloat) return "AbstractFloat";
        return scalar_.width == 2 ? "f16" : "f32";
    }

    Scalar scalar_;
    std::string_view function_;
    std::optional<std::string> error_;
};

}  // namespace trovik::wgsl::builtins
