#pragma once
// A family of checks in the steps the validation driver runs it: `begin`,
// then `declaration` once per module-scope declaration in source order,
// then `finish`. Each step returns the family's first error; once a family
// has reported one the driver calls it no more. Stepping declaration by
// declaration lets the driver run every family over one function while its
// part of the tree is still in the cache, instead of one whole-module pass
// per family.

#include <cstdint>
#include <optional>

#include "wgsl/front_end.h"

namespace trovik::wgsl::validation {

class CheckFamily {
public:
    virtual ~CheckFamily() = default;
    virtual std::optional<ValidationError> begin() { return std::nullopt; }
    // `decl` is a position in SyntaxTree::decls.
    virtual std::optional<ValidationError> declaration(std::uint32_t decl) {
        (void)decl;
        return std::nullopt;
    }
    virtual std::optional<ValidationError> finish() { return std::nullopt; }
};

}  // namespace trovik::wgsl::validation
