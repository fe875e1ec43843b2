#include "preprocess/paths.h"

#include <string>
#include <string_view>

#include "preprocess/path_syntax.h"

namespace trovik::preprocess {
namespace {

namespace fs = std::filesystem;
using path_syntax::native_style;

std::string to_utf8(const fs::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

fs::path from_utf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

#ifdef _WIN32
// The library's canonicalisation works on ordinary Windows paths and does
// not parse verbatim ones, so a verbatim input is turned into the ordinary
// form first.
std::string strip_verbatim(std::string_view text) {
    std::string out;
    if (text.starts_with(R"(\\?\UNC\)")) {
        out.assign(R"(\\)");
        out.append(text.substr(8));
    } else if (text.starts_with(R"(\\?\)")) {
        out.assign(text.substr(4));
    } else {
        out.assign(text);
    }
    return out;
}
#endif

}  // namespace

bool same_path(const fs::path& a, const fs::path& b) {
    return path_syntax::same_path(to_utf8(a), to_utf8(b), native_style);
}

std::optional<fs::path> parent_directory(const fs::path& p) {
    std::optional<std::string> parent = path_syntax::parent_directory(to_utf8(p), native_style);
    if (!parent) return std::nullopt;
    return from_utf8(*parent);
}

fs::path join_path(const fs::path& a, const fs::path& b) {
    return from_utf8(path_syntax::join_path(to_utf8(a), to_utf8(b), native_style));
}

bool is_absolute_path(const fs::path& p) { return path_syntax::is_absolute_path(to_utf8(p), native_style); }

std::expected<fs::path, std::error_code> canonical_path(const fs::path& p) {
    std::error_code ec;
#ifdef _WIN32
    fs::path result = fs::canonical(from_utf8(strip_verbatim(to_utf8(p))), ec);
    if (ec) return std::unexpected(ec);
    // A plain path (C:\x\a.wgsl, \\server\share\a.wgsl): the standard library
    // handles those well, and ".." joined onto them still resolves.
    return result.make_preferred();
#else
    fs::path result = fs::canonical(p, ec);
    if (ec) return std::unexpected(ec);
    return result;
#endif
}

bool path_exists(const fs::path& p) {
    if (p.empty()) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    return !ec && fs::exists(status);
}

}  // namespace trovik::preprocess
