#include "lsp/workspace.h"

#include "lsp/logger/logger.h"

#include "lsp/compile.h"
#include "lsp/log_targets.h"
#include "lsp/path_text.h"
#include "preprocess/config.h"
#include "preprocess/paths.h"

namespace trovik::lsp {

Workspace::Workspace(std::filesystem::path root_path)
    : root(std::move(root_path)), packages(preprocess::empty_packages()) {}

void load_workspace_config(Workspace& workspace) {
    const std::filesystem::path config_path = preprocess::join_path(workspace.root, "trovik.json");
    auto config = preprocess::load_config(config_path);
    if (!config) return;  // a missing or unusable file is not an error
    workspace.packages = preprocess::resolve_packages(config->packages, workspace.root);
    workspace.configurations = std::move(config->configurations);
    if (!workspace.configurations.empty()) {
        const std::string first = workspace.configurations.begin()->first;
        apply_configuration(workspace, first);
    }
    log_info(kLogTargetWorkspace, "Loaded config from {}", path_text(config_path));
}

void apply_configuration(Workspace& workspace, std::string_view name) {
    const auto found = workspace.configurations.find(std::string(name));
    if (found == workspace.configurations.end()) return;
    workspace.defines = found->second.defines;
    workspace.analyses.clear();
}

void update_document(Workspace& workspace, std::string_view uri, std::string text) {
    auto [entry, inserted] = workspace.documents.insert_or_assign(std::string(uri), std::move(text));
    (void)inserted;
    DocumentAnalysis analysis;
    auto output = preprocess_document(workspace, uri, entry->second);
    if (output) {
        CompileResult compiled = compile_wgsl(output->text, source_map_of(*output));
        analysis.files = std::move(output->files);
        analysis.line_origins = std::move(output->line_origins);
        analysis.root_includes = std::move(output->root_includes);
        analysis.expanded_lines = std::move(output->expanded_lines);
        analysis.module = std::move(compiled.module);
        analysis.info = std::move(compiled.info);
    }
    workspace.analyses.insert_or_assign(std::string(uri), std::move(analysis));
}

void close_document(Workspace& workspace, std::string_view uri) {
    if (const auto found = workspace.documents.find(uri); found != workspace.documents.end()) {
        workspace.documents.erase(found);
    }
    if (const auto found = workspace.analyses.find(uri); found != workspace.analyses.end()) {
        workspace.analyses.erase(found);
    }
}

}  // namespace trovik::lsp
