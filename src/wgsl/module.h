#pragma once
// The module that the front end builds from WGSL source: the lists that the
// editor features and the validator read. Types live in one arena
// (`Module::types`) and are referred to by handle; each distinct type is
// stored once. Every list keeps declaration order.
//
// The resolver may add further members (syntax tree, per-expression types,
// statement bodies) for the validator and the writer; the members below are
// the stable surface that the language server reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wgsl/span.h"

namespace trovik::wgsl {

using TypeHandle = std::uint32_t;  // index into Module::types

enum class ScalarKind : std::uint8_t { Sint, Uint, Float, Bool, AbstractInt, AbstractFloat };

// A scalar: kind and width in bytes (bool has width 1, abstract kinds 8).
struct Scalar {
    ScalarKind kind = ScalarKind::Sint;
    std::uint8_t width = 4;
    friend bool operator==(const Scalar&, const Scalar&) = default;
};

// Shader stages, in this fixed order (hover tables index by it).
enum class ShaderStage : std::uint8_t { Vertex, Task, Mesh, Fragment, Compute };

// Address spaces, in this fixed order (hover tables index by it).
// Handle is the space of textures and samplers.
enum class AddressSpace : std::uint8_t {
    Function, Private, WorkGroup, Uniform, Storage, Handle, Immediate, TaskPayload
};

enum class AccessMode : std::uint8_t { Read, Write, ReadWrite };

struct ScalarType { Scalar scalar; };
struct VectorType { std::uint8_t size = 4; Scalar scalar; };            // size 2, 3 or 4
struct MatrixType { std::uint8_t columns = 4; std::uint8_t rows = 4; Scalar scalar; };
struct AtomicType { Scalar scalar; };
struct PointerType { TypeHandle base = 0; AddressSpace space = AddressSpace::Function; AccessMode access = AccessMode::ReadWrite; };

// Array element count: a constant, a pipeline-overridable constant (index
// into Module::overrides), or runtime-sized.
struct ArraySizeConstant { std::uint32_t count = 0; };
struct ArraySizeOverride { std::uint32_t override_index = 0; };
struct ArraySizeRuntime {};
using ArraySize = std::variant<ArraySizeConstant, ArraySizeOverride, ArraySizeRuntime>;
struct ArrayType { TypeHandle element = 0; ArraySize size; std::uint32_t stride = 0; };

struct StructMember {
    std::optional<std::string> name;
    TypeHandle type = 0;
    std::uint32_t offset = 0;  // byte offset in the struct
    Span span;                 // the member's declaration
};
struct StructType {
    std::vector<StructMember> members;
    std::uint32_t span = 0;  // size of the struct in bytes
    std::uint32_t alignment = 0;  // alignment of the struct in bytes (largest member alignment)
};

enum class TextureDimension : std::uint8_t { D1, D2, D2Array, D3, Cube, CubeArray };
enum class TextureClass : std::uint8_t { Sampled, Multisampled, Depth, DepthMultisampled, Storage, External };
struct TextureType {
    TextureDimension dimension = TextureDimension::D2;
    TextureClass texture_class = TextureClass::Sampled;
    Scalar sampled{ScalarKind::Float, 4};  // sampled/multisampled component type
    std::string texel_format;              // storage textures: e.g. "rgba8unorm"
    AccessMode access = AccessMode::Read;  // storage textures
};
struct SamplerType { bool comparison = false; };
// Opaque memory that the buffer view built-ins reinterpret: `buffer<N>`
// (N bytes, a constant or an override) or the runtime-sized `buffer`.
struct BufferType { ArraySize size; };

using TypeInner = std::variant<ScalarType, VectorType, MatrixType, AtomicType, PointerType, ArrayType,
                               StructType, TextureType, SamplerType, BufferType>;

struct Type {
    std::optional<std::string> name;  // only structs carry a name
    TypeInner inner;
};

struct ResourceBinding { std::uint32_t group = 0; std::uint32_t binding = 0; };

// Function, entry point, global variable, constant and override names are
// views of the source text: the module keeps the syntax tree whose shared,
// immutable source they point into, so they stay valid however the module
// is moved or copied. An argument or a local variable is
// known by its name: the span of its spelling in that text (Module::source),
// which also places the declaration; read the spelling with
// Module::name_of. An empty name is an unnamed item.
struct FunctionArgument {
    Span name;
    TypeHandle type = 0;
};
struct FunctionResult { TypeHandle type = 0; };
struct LocalVariable {  // a function-scope `var`
    Span name;
    TypeHandle type = 0;
};

// A run of a module-wide list: its items first .. first + count - 1.
struct ListSlice {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A function's arguments and local variables are runs of the module-wide
// lists Module::function_arguments and Module::local_variables; read them
// with Module::arguments_of and Module::local_variables_of.
struct Function {
    std::string_view name;
    std::optional<FunctionResult> result;
    Span span;
    ListSlice arguments;
    ListSlice local_variables;
};

struct EntryPoint {
    std::string_view name;
    ShaderStage stage = ShaderStage::Vertex;
    Function function;
};

struct GlobalVariable {
    std::optional<std::string_view> name;
    AddressSpace space = AddressSpace::Private;
    AccessMode access = AccessMode::ReadWrite;
    std::optional<ResourceBinding> binding;
    TypeHandle type = 0;
    Span span;
};

struct Constant {  // a module-scope `const`
    std::optional<std::string_view> name;
    TypeHandle type = 0;
    Span span;
};

struct Override {  // a module-scope `override`
    std::optional<std::string_view> name;
    std::optional<std::uint32_t> id;
    TypeHandle type = 0;
    Span span;
};

struct ModuleDetail;  // resolver-owned data (syntax tree, bodies, expression types)

struct Module {
    std::vector<Type> types;
    std::vector<Constant> constants;
    std::vector<Override> overrides;
    std::vector<GlobalVariable> global_variables;
    std::vector<Function> functions;      // ordinary functions, not entry points
    std::vector<EntryPoint> entry_points;
    // Every function's arguments and function-scope variables, function by
    // function (each Function holds the run of its own).
    std::vector<FunctionArgument> function_arguments;
    std::vector<LocalVariable> local_variables;
    // The text that argument and local variable names are spans of.
    std::string_view source;
    std::shared_ptr<const ModuleDetail> detail;

    std::span<const FunctionArgument> arguments_of(const Function& function) const {
        return std::span<const FunctionArgument>(function_arguments).subspan(function.arguments.first,
                                                                             function.arguments.count);
    }
    std::span<const LocalVariable> local_variables_of(const Function& function) const {
        return std::span<const LocalVariable>(local_variables).subspan(function.local_variables.first,
                                                                       function.local_variables.count);
    }
    std::string_view name_of(const FunctionArgument& argument) const { return text_at(argument.name); }
    std::string_view name_of(const LocalVariable& local) const { return text_at(local.name); }

private:
    std::string_view text_at(Span span) const {
        if (span.start >= span.end || span.end > source.size()) return {};
        return source.substr(span.start, span.end - span.start);
    }
};

// Debug text of a type's inner description: a WGSL-like spelling that names
// the kind and its fields, e.g. "atomic<i32>", "ptr<storage, u32, read_write>",
// "texture_2d<f32>", "sampler".
std::string debug_type_inner(const Module& module, const TypeInner& inner);
// Debug text of a scalar: "i32", "f16", "AbstractInt", "AbstractFloat", ...
std::string debug_scalar(Scalar scalar);

}  // namespace trovik::wgsl
