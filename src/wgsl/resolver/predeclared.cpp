/*
 * Maps the spellings of enumerants and extensions to what they mean, by exact, case-sensitive
 * comparison. Address spaces and access modes map to their enums. Texel formats, built-in values,
 * interpolation keywords, enable extensions and severities give yes-or-no answers. The longer
 * lists sit in constexpr arrays searched by one helper, and the short ones are chains of
 * comparisons. A language feature name has three outcomes, so a `requires` directive can tell an
 * unknown name from a known name that is not available.
 */
#include "wgsl/resolver/predeclared.h"

#include <algorithm>
#include <array>

namespace trovik::wgsl {
namespace {

// Linear search, because the largest array holds 41 names.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The element count is part of the array's type, so adding a format means raising the count as
// well.
constexpr std::array<std::string_view, 41> kTexelFormats = {
    "rgba8unorm", "rgba8snorm", "rgba8uint", "rgba8sint", "rgba16unorm", "rgba16snorm", "rgba16uint",
    "rgba16sint", "rgba16float", "rg8unorm", "rg8snorm", "rg8uint", "rg8sint", "rg16unorm", "rg16snorm",
    "rg16uint", "rg16sint", "rg16float", "r32uint", "r32sint", "r32float", "rg32uint", "rg32sint",
    "rg32float", "rgba32uint", "rgba32sint", "rgba32float", "bgra8unorm", "r8unorm", "r8snorm", "r8uint",
    "r8sint", "r16unorm", "r16snorm", "r16uint", "r16sint", "r16float", "rgb10a2unorm", "rgb10a2uint",
    "rg11b10ufloat", "bgra8unorm_srgb"};

// Includes the subgroup names; this list accepts them without regard to any enabled extension.
constexpr std::array<std::string_view, 18> kBuiltinValues = {
    "vertex_index", "instance_index", "position", "front_facing", "frag_depth", "sample_index",
    "sample_mask", "local_invocation_id", "local_invocation_index", "global_invocation_id", "workgroup_id",
    "num_workgroups", "subgroup_invocation_id", "subgroup_size", "clip_distances", "primitive_index",
    "subgroup_id", "num_subgroups"};

constexpr std::array<std::string_view, 6> kEnableExtensions = {
    "f16", "clip_distances", "dual_source_blending", "subgroups", "primitive_index", "subgroup_size_control"};

constexpr std::array<std::string_view, 12> kAvailableLanguageFeatures = {
    "readonly_and_readwrite_storage_textures", "packed_4x8_integer_dot_product",
    "unrestricted_pointer_parameters", "pointer_composite_access", "uniform_buffer_standard_layout",
    "subgroup_id", "subgroup_uniformity", "texture_and_sampler_let", "texture_formats_tier1",
    "linear_indexing", "buffer_view", "immediate_address_space"};

// Defined, but not shipped by browsers.
constexpr std::array<std::string_view, 4> kUnavailableLanguageFeatures = {
    "sized_binding_array", "texel_buffers", "fragment_depth", "swizzle_assignment"};

}  // namespace

// An unknown spelling gives nullopt and leaves the error message to the caller.
std::optional<AddressSpace> address_space_named(std::string_view name) {
    if (name == "function") return AddressSpace::Function;
    if (name == "private") return AddressSpace::Private;
    if (name == "workgroup") return AddressSpace::WorkGroup;
    if (name == "uniform") return AddressSpace::Uniform;
    if (name == "storage") return AddressSpace::Storage;
    if (name == "immediate") return AddressSpace::Immediate;
    return std::nullopt;
}

// Only these three exact spellings match; anything else gives nullopt.
std::optional<AccessMode> access_mode_named(std::string_view name) {
    if (name == "read") return AccessMode::Read;
    if (name == "write") return AccessMode::Write;
    if (name == "read_write") return AccessMode::ReadWrite;
    return std::nullopt;
}

bool is_texel_format(std::string_view name) { return contains(kTexelFormats, name); }
bool is_builtin_value_name(std::string_view name) { return contains(kBuiltinValues, name); }
bool is_interpolation_type(std::string_view name) {
    return name == "perspective" || name == "linear" || name == "flat";
}
bool is_interpolation_sampling(std::string_view name) {
    return name == "center" || name == "centroid" || name == "sample" || name == "first" || name == "either";
}
bool is_enable_extension(std::string_view name) { return contains(kEnableExtensions, name); }
// The available list is checked first, so a name that appears in both arrays counts as available.
LanguageFeature language_feature(std::string_view name) {
    if (contains(kAvailableLanguageFeatures, name)) return LanguageFeature::Available;
    if (contains(kUnavailableLanguageFeatures, name)) return LanguageFeature::NotAvailable;
    return LanguageFeature::Unknown;
}
bool is_diagnostic_severity(std::string_view name) {
    return name == "error" || name == "warning" || name == "info" || name == "off";
}

}  // namespace trovik::wgsl
