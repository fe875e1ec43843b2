// The two conversions between file:// URIs and paths. A URI's path is
// percent-decoded on the way in and a path is percent-encoded on the way
// out, so a path survives the round trip through a client that escapes
// blanks, "#", "%" or a drive's colon.

#include <string>
#include <string_view>

#include "lsp/path_text.h"
#include "lsp/protocol/uri.h"
#include "lsp/workspace.h"

namespace trovik::lsp {
namespace {

constexpr std::string_view kFileScheme = "file://";

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// No host, or "localhost" in any case, names this machine.
bool is_local_host(std::string_view host) {
    constexpr std::string_view kLocalhost = "localhost";
    if (host.size() != kLocalhost.size()) return host.empty();
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c != kLocalhost[i] && c != to_upper(kLocalhost[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> uri_to_path(std::string_view uri) {
    if (!uri.starts_with(kFileScheme)) return std::nullopt;
    std::string_view rest = uri.substr(kFileScheme.size());
    // The query and the fragment name no part of a file.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    const std::string_view encoded_path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    std::string path = percent_decode(encoded_path);
    if (!is_local_host(host)) {
        // A network share: file://server/share/x is //server/share/x.
        path = "//" + percent_decode(host) + path;
    } else if (path.size() >= 3 && path[0] == '/' && is_ascii_letter(path[1]) && path[2] == ':') {
        // "/c:/..." -> "C:/...": drop the slash before a drive letter and
        // write the letter as the platform does.
        path.erase(0, 1);
        path[0] = to_upper(path[0]);
    }
    // An escaped NUL would cut the path short wherever the platform reads it.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path_from_text(path);
}

std::string path_to_uri(const std::filesystem::path& path) {
    std::string text = path_text(path);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::string_view rest = text;
    bool share = false;
    if (rest.starts_with("//?/UNC/")) {
        rest.remove_prefix(8);
        share = true;
    } else if (rest.starts_with("//?/") || rest.starts_with("//./")) {
        rest.remove_prefix(4);
    } else if (rest.size() > 2 && rest.starts_with("//") && rest[2] != '/') {
        rest.remove_prefix(2);
        share = true;
    }
    std::string uri(kFileScheme);
    if (share) {
        // A network share goes into the authority: //server/share/x is
        // file://server/share/x.
        const std::size_t slash = rest.find('/');
        uri += percent_encode_host(rest.substr(0, slash));
        if (slash != std::string_view::npos) uri += percent_encode_path(rest.substr(slash));
        return uri;
    }
    if (!rest.starts_with('/')) uri += '/';
    uri += percent_encode_path(rest);
    return uri;
}

}  // namespace trovik::lsp
