#pragma once
// The structure types that some built-in functions return: the results of
// frexp and modf, and of atomicCompareExchangeWeak. Each is interned in the
// arena under its WGSL name (for example "__frexp_result_vec3_f32").

#include "wgsl/builtins/call_support.h"

namespace trovik::wgsl::builtins::detail {

// `value` is the argument type T (a float scalar or vector): members
// `fract: T` and `exp: i32` shaped like T (AbstractInt when T is abstract).
TypeHandle frexp_result(TypeArena& arena, const SimpleType& value);
// Members `fract: T` and `whole: T`.
TypeHandle modf_result(TypeArena& arena, const SimpleType& value);
// Members `old_value: T` and `exchanged: bool`.
TypeHandle atomic_compare_exchange_result(TypeArena& arena, Scalar scalar);

}  // namespace trovik::wgsl::builtins::detail
