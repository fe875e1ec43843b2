#pragma once
// The predeclared enumerants of WGSL and the extension names the front end
// knows: lookups by spelling.

#include <cstdint>
#include <optional>
#include <string_view>

#include "wgsl/module.h"

namespace trovik::wgsl {

std::optional<AddressSpace> address_space_named(std::string_view name);
std::optional<AccessMode> access_mode_named(std::string_view name);
bool is_texel_format(std::string_view name);
bool is_builtin_value_name(std::string_view name);
bool is_interpolation_type(std::string_view name);
bool is_interpolation_sampling(std::string_view name);
bool is_enable_extension(std::string_view name);
// Whether a `requires` directive may name a language feature: the features
// browsers ship are available; the others are known but not available.
enum class LanguageFeature : std::uint8_t { Unknown, Available, NotAvailable };
LanguageFeature language_feature(std::string_view name);
bool is_diagnostic_severity(std::string_view name);

// The default access mode of a variable or pointer in `space` when none is
// written: read for uniform and storage, read_write otherwise.
constexpr AccessMode default_access(AddressSpace space) {
    return space == AddressSpace::Uniform || space == AddressSpace::Storage ? AccessMode::Read
                                                                             : AccessMode::ReadWrite;
}

}  // namespace trovik::wgsl
