#pragma once
// The language server's state for one run: the workspace root, the package
// and define maps handed to every preprocessor run, the open documents, the
// latest analysis of each document and the named configurations of
// "trovik.json". Also the conversions between file:// URIs and paths.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lsp/document_text.h"
#include "lsp/line_origins.h"
#include "lsp/position_encoding.h"
#include "lsp/protocol/diagnostic.h"
#include "lsp/source_map.h"
#include "preprocess/config.h"
#include "preprocess/options.h"
#include "wgsl/module.h"
#include "wgsl/module_info.h"

namespace trovik::lsp {

// Hash for text keys that also accepts std::string_view lookups.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// Map keyed by a document URI text, exactly as the client sent it (compared
// byte for byte, no normalisation). `find(std::string_view)` works.
template <class Value>
using UriMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// What the server keeps per document after its last update.
struct DocumentAnalysis {
    // Files of the preprocessor run: the document itself at index 0, then
    // every included file. Empty when preprocessing failed.
    std::vector<std::filesystem::path> files;
    // The run's line bookkeeping (empty when preprocessing failed): one
    // origin per preprocessed line, the document's own #include lines and
    // the lines that macro expansion changed.
    LineOrigins line_origins;
    std::vector<preprocess::RootInclude> root_includes;
    std::vector<std::uint32_t> expanded_lines;
    // Present when the preprocessed text parsed (also when it then failed to
    // validate).
    std::optional<wgsl::Module> module;
    // Present only when the module also validated.
    std::optional<wgsl::ModuleInfo> info;
    // The preprocessed text is the document's text line for line: no
    // directive acted, no macro changed a line and no line was dropped.
    bool preprocessed_as_written = false;
    // The files whose change can change this document's outcome: `files`
    // after a run that succeeded; after a failed run the file of its error
    // together with the files watched before, since the run stopped early.
    std::vector<std::filesystem::path> watched_files;

    // The view of the run's files and line bookkeeping.
    SourceMap source_map() const {
        return SourceMap{.files = files,
                         .line_origins = line_origins.view(),
                         .root_includes = root_includes,
                         .expanded_lines = expanded_lines};
    }
};

struct Workspace {
    // A workspace for `root` with empty packages, defines, documents,
    // analyses and configurations.
    explicit Workspace(std::filesystem::path root);

    std::filesystem::path root;             // holds "trovik.json"; base of relative package paths
    preprocess::PackageMap packages;        // package name -> root folder
    preprocess::DefineMap defines;          // defines of the active configuration
    UriMap<DocumentText> documents;         // URI -> current full text
    UriMap<DocumentAnalysis> analyses;      // URI -> analysis of the last update
    preprocess::ConfigurationList configurations;  // as read from the file, in its order
    // How the client counts columns; the message loop sets it from the
    // initialize params. Byte columns until then.
    PositionEncoding position_encoding = PositionEncoding::utf8;
    // URI -> canonical path of the file:// documents whose file existed at
    // their last update. Their editor texts stand in for those files in
    // every preprocessor run.
    UriMap<std::filesystem::path> document_files;
};

// Reads "trovik.json" from the root once: sets the packages, keeps the
// configurations and applies the first one in the file's order. A
// missing or unusable file leaves the workspace unchanged and logs nothing;
// a loaded one logs "Loaded config from {}".
void load_workspace_config(Workspace& workspace);

// Makes the named configuration active: its defines replace the define map
// and every analysis is dropped. An unknown name changes nothing.
void apply_configuration(Workspace& workspace, std::string_view name);

// Stores `text` as the document's text, runs the preprocessor and the WGSL
// front end on it and stores the resulting analysis. Never fails: errors are
// recorded only as missing files/module/info. Gives the diagnostics of that
// same run, which are what document_diagnostics gives right after.
std::vector<Diagnostic> update_document(Workspace& workspace, std::string_view uri, std::string text);

// Runs the pipeline again on the document's stored text, as update_document
// does; nothing for a document that is not open.
std::vector<Diagnostic> refresh_document(Workspace& workspace, std::string_view uri);

// Forgets the document's text and analysis; an unknown URI is ignored.
void close_document(Workspace& workspace, std::string_view uri);

// The file that the open document `uri` stands for in other documents'
// runs: its canonical path, when it was on disk at its last update.
std::optional<std::filesystem::path> document_file(const Workspace& workspace, std::string_view uri);

// The other open documents whose last run watched `file` (see
// DocumentAnalysis::watched_files), each once, ordered by URI.
std::vector<std::string> documents_watching(const Workspace& workspace, const std::filesystem::path& file,
                                            std::string_view except_uri);

// A file:// URI as a path: the URI's path percent-decoded (any escape,
// UTF-8 sequences too), the query and fragment dropped, and the slash before
// a drive letter dropped with the letter made upper case
// ("file:///c%3A/a" -> "C:/a"). A host other than "localhost" names a network
// share ("file://server/share/x" -> "//server/share/x"). Nothing for any other
// URI (the scheme is compared case-sensitively) or for one whose path holds
// an escaped NUL.
std::optional<std::filesystem::path> uri_to_path(std::string_view uri);

// Path -> "file://" URI: backslashes become "/", a leading "//?/" or "//./"
// is dropped, a network share ("//server/share", "//?/UNC/server/share")
// becomes the URI's host, and "file:///" is used when the rest does not
// begin with "/". The path is percent-encoded: the path characters of
// RFC 3986 stay, every other byte is escaped. Invalid Unicode becomes U+FFFD.
std::string path_to_uri(const std::filesystem::path& path);

}  // namespace trovik::lsp
