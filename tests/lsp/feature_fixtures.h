#pragma once
// Small hand-built modules and workspaces for the editor feature tests.

#include <filesystem>
#include <optional>
#include <cstdint>
#include <deque>
#include <string_view>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lsp/workspace.h"
#include "wgsl/module.h"

namespace trovik::lsp::testing {

// Builds a wgsl::Module by hand: each call appends one item in module order
// and gives its handle or a reference to it.
class ModuleBuilder {
public:
    wgsl::TypeHandle type(wgsl::TypeInner inner, std::optional<std::string> name = std::nullopt) {
        module_.types.push_back(wgsl::Type{std::move(name), std::move(inner)});
        return static_cast<wgsl::TypeHandle>(module_.types.size() - 1);
    }
    wgsl::TypeHandle scalar(wgsl::ScalarKind kind, std::uint8_t width = 4) {
        return type(wgsl::ScalarType{{kind, width}});
    }
    wgsl::TypeHandle f32() { return scalar(wgsl::ScalarKind::Float); }
    wgsl::TypeHandle vec(std::uint8_t size, wgsl::ScalarKind kind = wgsl::ScalarKind::Float) {
        return type(wgsl::VectorType{size, {kind, 4}});
    }
    // A struct from (name, type, offset) members; an empty name is unnamed.
    wgsl::TypeHandle structure(std::optional<std::string> name,
                               std::vector<std::tuple<std::string, wgsl::TypeHandle, std::uint32_t>> members,
                               std::uint32_t size) {
        wgsl::StructType s;
        for (auto& [member, handle, offset] : members) {
            wgsl::StructMember m;
            if (!member.empty()) m.name = member;
            m.type = handle;
            m.offset = offset;
            s.members.push_back(std::move(m));
        }
        s.span = size;
        return type(std::move(s), std::move(name));
    }

    // A function from (name, type) arguments; an empty name is unnamed. Its
    // arguments and locals are appended to the module's lists.
    wgsl::Function make_function(std::optional<std::string> name,
                                 std::vector<std::pair<std::string, wgsl::TypeHandle>> arguments,
                                 std::optional<wgsl::TypeHandle> result = std::nullopt,
                                 std::vector<std::pair<std::string, wgsl::TypeHandle>> locals = {}) {
        wgsl::Function f;
        if (name) f.name = kept(std::move(*name));
        f.arguments.first = static_cast<std::uint32_t>(module_.function_arguments.size());
        for (auto& [arg, handle] : arguments) {
            wgsl::FunctionArgument a;
            a.name = spelled(arg);
            a.type = handle;
            module_.function_arguments.push_back(a);
            ++f.arguments.count;
        }
        if (result) f.result = wgsl::FunctionResult{*result};
        f.local_variables.first = static_cast<std::uint32_t>(module_.local_variables.size());
        for (auto& [local, handle] : locals) {
            wgsl::LocalVariable v;
            v.name = spelled(local);
            v.type = handle;
            module_.local_variables.push_back(v);
            ++f.local_variables.count;
        }
        return f;
    }
    wgsl::Function& function(std::optional<std::string> name,
                             std::vector<std::pair<std::string, wgsl::TypeHandle>> arguments = {},
                             std::optional<wgsl::TypeHandle> result = std::nullopt,
                             std::vector<std::pair<std::string, wgsl::TypeHandle>> locals = {}) {
        module_.functions.push_back(make_function(std::move(name), std::move(arguments), result, std::move(locals)));
        return module_.functions.back();
    }
    wgsl::EntryPoint& entry_point(std::string name, wgsl::ShaderStage stage,
                                  std::vector<std::pair<std::string, wgsl::TypeHandle>> arguments = {},
                                  std::optional<wgsl::TypeHandle> result = std::nullopt,
                                  std::vector<std::pair<std::string, wgsl::TypeHandle>> locals = {}) {
        wgsl::EntryPoint e;
        e.name = kept(name);
        e.stage = stage;
        e.function = make_function(std::move(name), std::move(arguments), result, std::move(locals));
        module_.entry_points.push_back(std::move(e));
        return module_.entry_points.back();
    }
    wgsl::GlobalVariable& global(std::optional<std::string> name, wgsl::AddressSpace space, wgsl::TypeHandle handle,
                                 std::optional<wgsl::ResourceBinding> binding = std::nullopt) {
        wgsl::GlobalVariable g;
        if (name) g.name = kept(std::move(*name));
        g.space = space;
        g.type = handle;
        g.binding = binding;
        module_.global_variables.push_back(std::move(g));
        return module_.global_variables.back();
    }
    void constant(std::optional<std::string> name, wgsl::TypeHandle handle) {
        wgsl::Constant c;
        if (name) c.name = kept(std::move(*name));
        c.type = handle;
        module_.constants.push_back(c);
    }
    void override_constant(std::string name, wgsl::TypeHandle handle) {
        wgsl::Override o;
        o.name = kept(std::move(name));
        o.type = handle;
        module_.overrides.push_back(std::move(o));
    }

    wgsl::Module& module() { return module_; }
    wgsl::Module take() { return std::move(module_); }

private:
    // Function, entry point, global, constant and override names are views:
    // the text they view is kept for the whole test run, so a built module
    // can outlive its builder.
    static std::string_view kept(std::string name) {
        static std::deque<std::string> names;
        return names.emplace_back(std::move(name));
    }
    // Argument and local names are spans of the module's source: this
    // builder's own text, kept the same way. An empty name is unnamed.
    wgsl::Span spelled(const std::string& name) {
        if (name.empty()) return {};
        if (!source_) source_ = &kept_sources().emplace_back();
        const auto start = static_cast<std::uint32_t>(source_->size());
        *source_ += name;
        module_.source = *source_;
        return wgsl::Span{start, static_cast<std::uint32_t>(source_->size())};
    }
    static std::deque<std::string>& kept_sources() {
        static std::deque<std::string> sources;
        return sources;
    }

    wgsl::Module module_;
    std::string* source_ = nullptr;
};

// Opens `text` under `uri` in `workspace`, with an analysis that holds
// `module` (when given) and `files`, as update_document would leave it.
inline void open_document(Workspace& workspace, const std::string& uri, std::string text,
                          std::optional<wgsl::Module> module = std::nullopt,
                          std::vector<std::filesystem::path> files = {}) {
    workspace.documents[uri] = std::move(text);
    DocumentAnalysis analysis;
    analysis.files = std::move(files);
    analysis.module = std::move(module);
    workspace.analyses[uri] = std::move(analysis);
}

}  // namespace trovik::lsp::testing
