#pragma once
// Properties of types that decide where a type may be used: constructible,
// host-shareable, storable, fixed footprint, and what a type contains.

#include <vector>

#include "wgsl/module.h"

namespace trovik::wgsl::validation {

class TypeProperties {
public:
    explicit TypeProperties(const std::vector<Type>& types) : types_(types) {}

    const TypeInner& inner(TypeHandle t) const { return types_[t].inner; }
    bool is_handle(TypeHandle t) const;       // texture or sampler
    bool is_plain(TypeHandle t) const;        // scalar, vector, matrix, atomic, array or struct of those
    bool is_constructible(TypeHandle t) const;  // plain, without atomics and without runtime or override sizes
    bool is_host_shareable(TypeHandle t) const; // concrete numeric (no bool), atomics, arrays and structs of those
    bool has_fixed_footprint(TypeHandle t) const;  // plain without runtime-sized arrays
    bool has_creation_fixed_footprint(TypeHandle t) const;  // ... and without override-sized arrays
    bool contains_runtime_array(TypeHandle t) const;
    bool contains_atomic(TypeHandle t) const;
    bool contains_f16(TypeHandle t) const;
    bool is_runtime_array(TypeHandle t) const;

private:
    const std::vector<Type>& types_;
};

}  // namespace trovik::wgsl::validation
