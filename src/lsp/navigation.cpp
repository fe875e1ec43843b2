#include "lsp/navigation.h"

#include <string>

#include "lsp/line_cursor.h"
#include "lsp/member_access.h"
#include "wgsl/module_detail.h"
#include "lsp/path_text.h"
#include "preprocess/file_io.h"
#include "preprocess/include.h"
#include "preprocess/paths.h"
#include "preprocess/text.h"

namespace trovik::lsp {

namespace {

using preprocess::is_identifier_byte;

// Offset of the first byte at or after `at` that is not white space.
std::size_t skip_space(std::string_view line, std::size_t at) {
    return line.size() - preprocess::trim_start(line.substr(at)).size();
}

bool ends_name(std::string_view line, std::size_t at) { return at == line.size() || !is_identifier_byte(line[at]); }

bool starts_name(std::string_view line, std::size_t at) { return at == 0 || !is_identifier_byte(line[at - 1]); }

// Column of `name` declared by a keyword on this line.
std::optional<std::size_t> keyword_hit(std::string_view line, std::string_view name) {
    for (const auto keyword : DECLARATION_KEYWORDS) {
        for (std::size_t at = line.find(keyword); at != std::string_view::npos; at = line.find(keyword, at + 1)) {
            const std::size_t after = at + keyword.size();
            if (!starts_name(line, at) || after >= line.size() || is_identifier_byte(line[after])) continue;
            std::size_t q = skip_space(line, after);
            if (q < line.size() && line[q] == '<') {
                const std::size_t close = line.find('>', q + 1);
                if (close == std::string_view::npos) continue;
                q = skip_space(line, close + 1);
            }
            if (line.substr(q).starts_with(name) && ends_name(line, q + name.size())) return q;
        }
    }
    return std::nullopt;
}

// Column of `name` written as "name:" at the start of a parameter or member.
std::optional<std::size_t> colon_hit(std::string_view line, std::string_view name) {
    for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        const std::size_t colon = at + name.size();
        if (!starts_name(line, at) || colon >= line.size() || line[colon] != ':') continue;
        if (colon + 1 < line.size() && line[colon + 1] == ':') continue;
        const std::string_view before = preprocess::trim_end(line.substr(0, at));
        if (before.empty() || before.back() == ',' || before.back() == '(') return at;
    }
    return std::nullopt;
}

// The include branch. Nothing at all (not even a word search) once a
// delimited path was taken: `handled` tells the caller which case it is.
std::optional<Location> include_target(const Workspace& workspace, std::string_view uri, std::string_view trimmed,
                                       bool& handled) {
    handled = false;
    const std::string_view rest = preprocess::trim(trimmed.substr(8));
    if (rest.empty() || (rest.front() != '<' && rest.front() != '"')) return std::nullopt;
    const std::size_t close = rest.find(rest.front() == '<' ? '>' : '"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    handled = true;
    const std::string_view include = rest.substr(1, close - 1);

    const auto document = uri_to_path(uri);
    if (!document) return std::nullopt;
    const auto folder = preprocess::parent_directory(*document);
    if (!folder) return std::nullopt;

    std::filesystem::path target = preprocess::join_path(*folder, path_from_text(include));
    if (!preprocess::path_exists(target)) {
        auto packaged = preprocess::resolve_package_include(workspace.packages, include);
        if (!packaged || !preprocess::path_exists(*packaged)) return std::nullopt;
        target = std::move(*packaged);
    }
    auto target_uri = Uri::parse(path_to_uri(target));
    if (!target_uri) return std::nullopt;
    return Location{std::move(*target_uri), Range{}};
}

// A file of the document's run as the editor has it open.
struct OpenFile {
    std::string_view uri;   // as the client spelled it
    std::string_view text;  // the editor text
};

// The open document that stands for `file`: the one open under the URI the
// server gives the file, else one open under another spelling of it (a
// client may escape differently, as VS Code's "file:///c%3A/..." does).
std::optional<OpenFile> open_file(const Workspace& workspace, const std::filesystem::path& file) {
    const std::string file_uri = path_to_uri(file);
    if (const auto open = workspace.documents.find(file_uri); open != workspace.documents.end()) {
        return OpenFile{open->first, open->second};
    }
    for (const auto& [uri, path] : workspace.document_files) {
        if (!preprocess::same_path(path, file)) continue;
        if (const auto open = workspace.documents.find(uri); open != workspace.documents.end()) {
            return OpenFile{open->first, open->second};
        }
    }
    return std::nullopt;
}

// The text of a file of the document's run: the editor text when the file
// is open, else the file on disk.
std::optional<std::string> file_text(const Workspace& workspace, const std::filesystem::path& file) {
    if (const auto open = open_file(workspace, file)) return std::string(open->text);
    auto content = preprocess::read_text_file(file);
    if (!content) return std::nullopt;
    return std::move(*content);
}

// The URI that answers name `file`: the client's own when it has the file
// open, else the server's.
std::string answer_uri(const Workspace& workspace, const std::filesystem::path& file) {
    if (const auto open = open_file(workspace, file)) return std::string(open->uri);
    return path_to_uri(file);
}

// The declaration of the struct member that `word` names through the
// resolved type of the expression before its ".".
std::optional<Location> typed_member_definition(const Workspace& workspace, std::string_view uri,
                                                std::uint32_t line, std::uint32_t column, std::string_view word) {
    const auto analysis = workspace.analyses.find(uri);
    if (analysis == workspace.analyses.end()) return std::nullopt;
    const auto access = member_access_at(analysis->second, line, column, word);
    if (!access) return std::nullopt;
    const wgsl::Module& module = *analysis->second.module;
    const auto span = member_declaration(module, *access);
    if (!span) return std::nullopt;
    const SourceMap map = analysis->second.source_map();
    const auto place = source_place(map, OutputLines(module.detail->tree.source_text()), span->start);
    if (!place || place->file >= map.files.size()) return std::nullopt;

    const std::string target =
        place->in_document ? std::string(uri) : answer_uri(workspace, map.files[place->file]);
    std::optional<std::size_t> at = place->column;
    if (!at) {
        // Expansion changed the declaration's line: find the name in the
        // source line itself.
        std::optional<std::string> other;
        std::string_view text;
        if (place->in_document) {
            text = workspace.documents.find(uri)->second;
        } else {
            other = file_text(workspace, map.files[place->file]);
            if (!other) return std::nullopt;
            text = *other;
        }
        const auto source_line = text_line(text, place->line);
        if (source_line) at = find_whole_word(*source_line, word);
        if (!at) return std::nullopt;
    }
    auto parsed = Uri::parse(target);
    if (!parsed) return std::nullopt;
    const auto start = static_cast<std::uint32_t>(*at);
    const auto end = static_cast<std::uint32_t>(*at + word.size());
    return Location{std::move(*parsed), Range{{place->line, start}, {place->line, end}}};
}

}  // namespace

std::optional<Location> find_definition_in_text(std::string_view text, std::string_view uri, std::string_view name) {
    if (name.empty()) return std::nullopt;
    preprocess::LineReader lines(text);
    std::string_view line;
    for (std::uint32_t number = 0; lines.next(line); ++number) {
        auto column = keyword_hit(line, name);
        if (!column) column = colon_hit(line, name);
        if (!column) continue;
        auto parsed = Uri::parse(uri);
        if (!parsed) return std::nullopt;
        const auto start = static_cast<std::uint32_t>(*column);
        const auto end = static_cast<std::uint32_t>(*column + name.size());
        return Location{std::move(*parsed), Range{{number, start}, {number, end}}};
    }
    return std::nullopt;
}

std::optional<Location> find_definition(const Workspace& workspace, std::string_view uri, std::string_view word) {
    if (const auto document = workspace.documents.find(uri); document != workspace.documents.end()) {
        if (auto found = find_definition_in_text(document->second, uri, word)) return found;
    }
    const auto analysis = workspace.analyses.find(uri);
    if (analysis == workspace.analyses.end()) return std::nullopt;

    const auto own_path = uri_to_path(uri);
    for (const auto& file : analysis->second.files) {
        if (own_path && preprocess::same_path(file, *own_path)) continue;
        if (const auto open = open_file(workspace, file)) {
            if (auto found = find_definition_in_text(open->text, open->uri, word)) return found;
            continue;
        }
        const auto content = preprocess::read_text_file(file);
        if (!content) continue;
        if (auto found = find_definition_in_text(*content, path_to_uri(file), word)) return found;
    }
    return std::nullopt;
}

std::optional<Location> goto_definition(const Workspace& workspace, std::string_view uri, std::uint32_t line,
                                        std::uint32_t character) {
    const auto document = workspace.documents.find(uri);
    if (document == workspace.documents.end()) return std::nullopt;
    const auto text = text_line(document->second, line);
    if (!text) return std::nullopt;

    if (const std::string_view trimmed = preprocess::trim(*text); trimmed.starts_with("#include")) {
        bool handled = false;
        auto target = include_target(workspace, uri, trimmed, handled);
        if (handled) return target;
    }

    if (character > text->size()) return std::nullopt;
    const auto run = identifier_run_around(*text, snap_to_char_start(*text, character));
    if (run.empty()) return std::nullopt;
    const std::string_view word = text->substr(run.begin, run.end - run.begin);
    if (auto member = typed_member_definition(workspace, uri, line, static_cast<std::uint32_t>(run.begin), word)) {
        return member;
    }
    return find_definition(workspace, uri, word);
}

}  // namespace trovik::lsp
