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

#include "lsp/position_encoding.h"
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
    std::vector<preprocess::LineOrigin> line_origins;
    std::vector<preprocess::RootInclude> root_includes;
    std::vector<std::uint32_t> expanded_lines;
    // Present when the preprocessed text parsed (also when it then failed to
    // validate).
    std::optional<wgsl::Module> module;
    // Present only when the module also validated.
    std::optional<wgsl::ModuleInfo> info;

    // The view of the run's files and line bookkeeping.
    SourceMap source_map() const {
        return SourceMap{.files = files,
                         .line_origins = line_origins,
                         .root_includes = root_includes,
                         .expanded_lines = expanded_lines};
    }
};

using ConfigurationMap = decltype(preprocess::TrovikConfig::configurations);

struct Workspace {
    // A workspace for `root` with empty packages, defines, documents,
    // analyses and configurations.
    explicit Workspace(std::filesystem::path root);

    std::filesystem::path root;             // holds "trovik.json"; base of relative package paths
    preprocess::PackageMap packages;        // package name -> root folder
    preprocess::DefineMap defines;          // defines of the active configuration
    UriMap<std::string> documents;          // URI -> current full text
    UriMap<DocumentAnalysis> analyses;      // URI -> analysis of the last update
    ConfigurationMap configurations;        // name -> configuration, as read from the file
    // How the client counts columns; the message loop sets it from the
    // initialize params. Byte columns until then.
    PositionEncoding position_encoding = PositionEncoding::utf8;
};

// Reads "trovik.json" from the root once: sets the packages, keeps the
// configurations and applies one of them (any; the map has no order). A
// missing or unusable file leaves the workspace unchanged and logs nothing;
// a loaded one logs "Loaded config from {}".
void load_workspace_config(Workspace& workspace);

// Makes the named configuration active: its defines replace the define map
// and every analysis is dropped. An unknown name changes nothing.
void apply_configuration(Workspace& workspace, std::string_view name);

// Stores `text` as the document's text, runs the preprocessor and the WGSL
// front end on it and stores the resulting analysis. Never fails: errors are
// recorded only as missing files/module/info.
void update_document(Workspace& workspace, std::string_view uri, std::string text);

// Forgets the document's text and analysis; an unknown URI is ignored.
void close_document(Workspace& workspace, std::string_view uri);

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
