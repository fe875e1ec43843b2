#pragma once
// Completion: preprocessor directives after a "#" that begins the line,
// otherwise the module's symbols, WGSL keywords, built-in functions and type
// names whose name starts with the identifier being typed. Items keep table
// and module order; nothing is sorted or deduplicated.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/protocol/completion_item.h"
#include "lsp/workspace.h"
#include "wgsl/module.h"

namespace trovik::lsp {

struct DirectiveEntry {
    std::string_view name;   // without the "#"
    std::string_view usage;  // shown as the detail
};

struct BuiltinEntry {
    std::string_view name;
    std::string_view signature;  // shown as the detail
};

inline constexpr std::array<DirectiveEntry, 9> DIRECTIVE_COMPLETIONS = {{
    {"include", "#include \"path\""},
    {"define", "#define NAME value"},
    {"undef", "#undef NAME"},
    {"ifdef", "#ifdef NAME"},
    {"ifndef", "#ifndef NAME"},
    {"if", "#if expression"},
    {"elif", "#elif expression"},
    {"else", "#else"},
    {"endif", "#endif"},
}};

inline constexpr std::array<std::string_view, 22> WGSL_KEYWORDS = {
    "fn",    "struct", "var",     "let",     "const",   "return",  "if",       "else",
    "for",   "while",  "loop",    "break",   "continue", "switch", "case",     "default",
    "discard", "override", "alias", "true",  "false",   "enable",
};

inline constexpr std::array<BuiltinEntry, 50> BUILTIN_FUNCTIONS = {{
    {"abs", "abs(e: T) -> T"},
    {"acos", "acos(e: f32) -> f32"},
    {"asin", "asin(e: f32) -> f32"},
    {"atan", "atan(e: f32) -> f32"},
    {"atan2", "atan2(y: f32, x: f32) -> f32"},
    {"ceil", "ceil(e: f32) -> f32"},
    {"clamp", "clamp(e: T, low: T, high: T) -> T"},
    {"cos", "cos(e: f32) -> f32"},
    {"cross", "cross(a: vec3<f32>, b: vec3<f32>) -> vec3<f32>"},
    {"degrees", "degrees(e: f32) -> f32"},
    {"distance", "distance(a: vecN<f32>, b: vecN<f32>) -> f32"},
    {"dot", "dot(a: vecN<T>, b: vecN<T>) -> T"},
    {"exp", "exp(e: f32) -> f32"},
    {"exp2", "exp2(e: f32) -> f32"},
    {"floor", "floor(e: f32) -> f32"},
    {"fma", "fma(a: f32, b: f32, c: f32) -> f32"},
    {"fract", "fract(e: f32) -> f32"},
    {"inverseSqrt", "inverseSqrt(e: f32) -> f32"},
    {"length", "length(e: vecN<f32>) -> f32"},
    {"log", "log(e: f32) -> f32"},
    {"log2", "log2(e: f32) -> f32"},
    {"max", "max(a: T, b: T) -> T"},
    {"min", "min(a: T, b: T) -> T"},
    {"mix", "mix(a: T, b: T, t: T) -> T"},
    {"normalize", "normalize(e: vecN<f32>) -> vecN<f32>"},
    {"pow", "pow(base: f32, exponent: f32) -> f32"},
    {"radians", "radians(e: f32) -> f32"},
    {"reflect", "reflect(e1: vecN<f32>, e2: vecN<f32>) -> vecN<f32>"},
    {"refract", "refract(e1: vecN<f32>, e2: vecN<f32>, eta: f32) -> vecN<f32>"},
    {"round", "round(e: f32) -> f32"},
    {"saturate", "saturate(e: f32) -> f32"},
    {"sign", "sign(e: T) -> T"},
    {"sin", "sin(e: f32) -> f32"},
    {"smoothstep", "smoothstep(low: f32, high: f32, x: f32) -> f32"},
    {"sqrt", "sqrt(e: f32) -> f32"},
    {"step", "step(edge: f32, x: f32) -> f32"},
    {"tan", "tan(e: f32) -> f32"},
    {"transpose", "transpose(m: matMxN<f32>) -> matNxM<f32>"},
    {"determinant", "determinant(m: matNxN<f32>) -> f32"},
    {"textureSample", "textureSample(t: texture_2d<f32>, s: sampler, coords: vec2<f32>) -> vec4<f32>"},
    {"textureLoad", "textureLoad(t: texture_2d<f32>, coords: vec2<i32>, level: i32) -> vec4<f32>"},
    {"textureStore", "textureStore(t: texture_storage_2d<...>, coords: vec2<i32>, value: vec4<f32>)"},
    {"textureDimensions", "textureDimensions(t: texture_2d<f32>) -> vec2<u32>"},
    {"select", "select(f: T, t: T, cond: bool) -> T"},
    {"arrayLength", "arrayLength(p: ptr<storage, array<T>>) -> u32"},
    {"atomicLoad", "atomicLoad(p: ptr<..., atomic<T>>) -> T"},
    {"atomicStore", "atomicStore(p: ptr<..., atomic<T>>, v: T)"},
    {"atomicAdd", "atomicAdd(p: ptr<..., atomic<T>>, v: T) -> T"},
    {"workgroupBarrier", "workgroupBarrier()"},
    {"storageBarrier", "storageBarrier()"},
}};

inline constexpr std::array<std::string_view, 37> WGSL_TYPE_NAMES = {
    "f32",
    "f16",
    "i32",
    "u32",
    "bool",
    "vec2",
    "vec3",
    "vec4",
    "mat2x2",
    "mat2x3",
    "mat2x4",
    "mat3x2",
    "mat3x3",
    "mat3x4",
    "mat4x2",
    "mat4x3",
    "mat4x4",
    "array",
    "atomic",
    "sampler",
    "sampler_comparison",
    "texture_1d",
    "texture_2d",
    "texture_2d_array",
    "texture_3d",
    "texture_cube",
    "texture_cube_array",
    "texture_multisampled_2d",
    "texture_depth_2d",
    "texture_depth_2d_array",
    "texture_depth_cube",
    "texture_depth_cube_array",
    "texture_depth_multisampled_2d",
    "texture_storage_1d",
    "texture_storage_2d",
    "texture_storage_2d_array",
    "texture_storage_3d",
};

// The completion items at (line, character) of the open document `uri`;
// `character` is a byte offset into the line. Empty for a document that is
// not open or a line it does not have.
std::vector<CompletionItem> completions(const Workspace& workspace, std::string_view uri,
                                                  std::uint32_t line, std::uint32_t character);

// The directive items whose name starts with `prefix`, in table order.
std::vector<CompletionItem> directive_completions(std::string_view prefix);

// The item "#name" for one directive, or nothing when its name does not
// start with `prefix`.
std::optional<CompletionItem> directive_completion_item(const DirectiveEntry& entry,
                                                                  std::string_view prefix);

// Appends the module's functions, entry points, named types, global
// variables and constants whose name starts with `prefix`, in that order;
// internal names that the user cannot write (the front end's "__..." result
// types) are left out.
void module_symbol_completions(std::vector<CompletionItem>& items, const wgsl::Module& module,
                               std::string_view prefix);

// Each argument's name, "_" for an unnamed one.
std::vector<std::string> argument_names(const wgsl::Module& module, const wgsl::Function& function);

}  // namespace trovik::lsp
