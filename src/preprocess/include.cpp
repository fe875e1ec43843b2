/*
 * Parses the argument of #include into its kind and path text, then resolves it: angle-bracketed
 * paths only through the package map, quoted paths only against the including file's directory.
 * Directive text becomes a filesystem path through path_from_text, which reads its bytes as UTF-8,
 * and path_text turns paths back into UTF-8 for messages.
 */
#include "preprocess/include.h"

#include <fmt/format.h>

#include "preprocess/paths.h"
#include "preprocess/text.h"

namespace trovik::preprocess {
namespace {

std::string path_text(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::expected<IncludePath, std::string> parse_include(std::string_view argument) {
    const std::string_view t = trim(argument);
    // The argument must start with its delimiter after trimming, so a bare name such as foo.h is a
    // syntax error.
    if (t.empty() || (t.front() != '"' && t.front() != '<')) {
        return std::unexpected(fmt::format("invalid #include syntax: {}", t));
    }
    const bool quoted = t.front() == '"';
    const std::string_view rest = t.substr(1);
    // The first matching closer ends the path, so a quoted path cannot contain '"'; for
    // <core/io.h> x the result is an angle include of "core/io.h".
    const std::size_t close = rest.find(quoted ? '"' : '>');
    if (close == std::string_view::npos) {
        return std::unexpected(std::string(quoted ? "unclosed \" in #include" : "unclosed < in #include"));
    }
    // An empty pair of quotes or brackets is rejected, which keeps the text non-empty.
    if (close == 0) return std::unexpected(std::string("empty path in #include"));
    return IncludePath{quoted ? IncludePath::Kind::quoted : IncludePath::Kind::angle, std::string(rest.substr(0, close))};
}

std::optional<std::filesystem::path> resolve_package_include(const PackageMap& packages, std::string_view include) {
    const std::string_view t = trim(include);
    // Only the first "/" splits: "pkg/sub/a.h" looks up "pkg" and joins "sub/a.h" to that
    // package's root.
    const std::size_t slash = t.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto it = packages.find(t.substr(0, slash));
    if (it == packages.end()) return std::nullopt;
    return join_path(it->second, path_from_text(t.substr(slash + 1)));
}

std::expected<std::filesystem::path, std::string> resolve_include(const IncludePath& include,
                                                                  const std::filesystem::path& including_file,
                                                                  const PreprocessOptions& options) {
    if (include.kind == IncludePath::Kind::angle) {
        std::optional<std::filesystem::path> candidate = resolve_package_include(options.packages, include.text);
        // An angle include never falls back to the including file's directory; a missing "/", an
        // unknown package and a nonexistent file all give the same message.
        if (!candidate || !path_exists(*candidate)) {
            return std::unexpected(fmt::format("cannot resolve package include: {}", include.text));
        }
        return std::move(*candidate);
    }
    // A quoted path is joined to the including file's directory, which must be determinable. The
    // message for a missing file shows both the text as written and the joined path.
    const std::optional<std::filesystem::path> directory = parent_directory(including_file);
    if (!directory) return std::unexpected(std::string("cannot determine parent directory"));
    std::filesystem::path candidate = join_path(*directory, path_from_text(include.text));
    if (!path_exists(candidate)) {
        return std::unexpected(
            fmt::format("included file not found: {} (resolved to {})", include.text, path_text(candidate)));
    }
    return candidate;
}

}  // namespace trovik::preprocess
