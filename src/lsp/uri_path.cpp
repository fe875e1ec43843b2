// The two conversions between file:// URIs and paths. Neither decodes nor
// encodes percent escapes, and they are not inverses of each other.

#include <string>
#include <string_view>

#include "lsp/path_text.h"
#include "lsp/workspace.h"

namespace trovik::lsp {
namespace {

constexpr std::string_view kFileScheme = "file://";

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::filesystem::path> uri_to_path(std::string_view uri) {
    if (!uri.starts_with(kFileScheme)) return std::nullopt;
    std::string_view rest = uri.substr(kFileScheme.size());
    // "/C:/..." -> "C:/...": drop the slash before a drive letter.
    if (rest.size() >= 3 && rest[0] == '/' && is_ascii_letter(rest[1]) && rest[2] == ':') {
        rest.remove_prefix(1);
    }
    return path_from_text(rest);
}

std::string path_to_uri(const std::filesystem::path& path) {
    std::string text = path_text(path);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::string_view rest = text;
    if (rest.starts_with("//?/") || rest.starts_with("//./")) rest.remove_prefix(4);
    std::string uri(kFileScheme);
    if (!rest.starts_with('/')) uri += '/';
    uri += rest;
    return uri;
}

}  // namespace trovik::lsp
