/*
 * Keeps the workspace state current: it reads the config and applies a configuration, stores each
 * document's text, runs the compile pipeline and keeps the analysis, and forgets a document on
 * close. Each run also records which file a document stands for, and documents_watching searches
 * the analyses for documents whose last run watched a given file. Applying a configuration drops
 * all analyses, so each document's next run starts without a previous one.
 */
#include "lsp/workspace.h"

#include <algorithm>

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
    // A configuration is applied only when the file lists any; otherwise the define map stays as
    // it was.
    if (!workspace.configurations.empty()) {
        const std::string first = workspace.configurations.front().first;
        apply_configuration(workspace, first);
    }
    log_info(kLogTargetWorkspace, "Loaded config from {}", path_text(config_path));
}

void apply_configuration(Workspace& workspace, std::string_view name) {
    const preprocess::ConfigurationDef* found = preprocess::find_configuration(workspace.configurations, name);
    if (!found) return;
    workspace.defines = found->defines;
    workspace.analyses.clear();
}

namespace {

// Runs the pipeline on `text`, the document's stored text, and keeps the
// analysis and the file that the document stands for.
std::vector<Diagnostic> analyse(Workspace& workspace, std::string_view uri, const DocumentText& text) {
    // A document whose file exists has its path recorded, and one whose file is gone loses any
    // earlier record, so its text no longer stands in for that file in other runs.
    if (std::optional<std::filesystem::path> file = existing_document_file(uri)) {
        workspace.document_files.insert_or_assign(std::string(uri), std::move(*file));
    } else if (const auto found = workspace.document_files.find(uri); found != workspace.document_files.end()) {
        workspace.document_files.erase(found);
    }
    // The previous analysis, if any, is passed to compile_document and is replaced only after that
    // call returns.
    const auto previous = workspace.analyses.find(uri);
    DocumentCompilation compiled = compile_document(
        workspace, uri, text, previous == workspace.analyses.end() ? nullptr : &previous->second);
    workspace.analyses.insert_or_assign(std::string(uri), std::move(compiled.analysis));
    return std::move(compiled.diagnostics);
}

}  // namespace

std::vector<Diagnostic> update_document(Workspace& workspace, std::string_view uri, std::string text) {
    // The text is stored first and analysed from the stored copy; a later update of the same URI
    // replaces the text.
    auto [entry, inserted] = workspace.documents.insert_or_assign(std::string(uri), std::move(text));
    (void)inserted;
    return analyse(workspace, uri, entry->second);
}

std::vector<Diagnostic> refresh_document(Workspace& workspace, std::string_view uri) {
    const auto document = workspace.documents.find(uri);
    // A URI that was never opened or is already closed runs nothing and gives no diagnostics.
    if (document == workspace.documents.end()) return {};
    return analyse(workspace, uri, document->second);
}

// Each map is cleared on its own because a document can be in some maps and not others, for
// example in documents but not in document_files when its file did not exist.
void close_document(Workspace& workspace, std::string_view uri) {
    if (const auto found = workspace.documents.find(uri); found != workspace.documents.end()) {
        workspace.documents.erase(found);
    }
    if (const auto found = workspace.analyses.find(uri); found != workspace.analyses.end()) {
        workspace.analyses.erase(found);
    }
    if (const auto found = workspace.document_files.find(uri); found != workspace.document_files.end()) {
        workspace.document_files.erase(found);
    }
}

std::optional<std::filesystem::path> document_file(const Workspace& workspace, std::string_view uri) {
    const auto found = workspace.document_files.find(uri);
    if (found == workspace.document_files.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> documents_watching(const Workspace& workspace, const std::filesystem::path& file,
                                            std::string_view except_uri) {
    std::vector<std::string> watching;
    for (const auto& [uri, analysis] : workspace.analyses) {
        // Closed documents and except_uri are skipped; the sort makes the order independent of the
        // map's unspecified order.
        if (uri == except_uri || !workspace.documents.contains(uri)) continue;
        const bool watched = std::any_of(analysis.watched_files.begin(), analysis.watched_files.end(),
                                         [&](const auto& path) { return preprocess::same_path(path, file); });
        if (watched) watching.push_back(uri);
    }
    std::sort(watching.begin(), watching.end());
    return watching;
}

}  // namespace trovik::lsp
