/*
 * Parses Windows or POSIX path text lexically, with no filesystem access, into a Windows prefix, a
 * root flag and a list of components with their byte ranges. same_path compares two parses
 * component by component, parent_directory cuts the text at the end of a component,
 * is_absolute_path checks the prefix and the root, and join_path combines two paths by the rules
 * of the style. Only the Windows style recognises prefixes and treats backslash as a separator.
 */
#include "preprocess/path_syntax.h"

#include <cstddef>
#include <vector>

namespace trovik::preprocess::path_syntax {
namespace {

// Spellings recognised: disk "C:", unc "\\srv\share", device "\\.\name", verbatim "\\?\name",
// verbatim_unc "\\?\UNC\srv\share" and verbatim_disk "\\?\C:".
enum class PrefixKind { none, disk, unc, device, verbatim, verbatim_unc, verbatim_disk };

struct Prefix {
    PrefixKind kind = PrefixKind::none;
    std::size_t length = 0;   // bytes of the path taken by the prefix
    std::string_view first;   // drive letter, server or name
    std::string_view second;  // share

    bool verbatim() const {
        return kind == PrefixKind::verbatim || kind == PrefixKind::verbatim_unc ||
               kind == PrefixKind::verbatim_disk;
    }
    // Every prefix but a bare drive stands for a rooted path on its own.
    bool implies_root() const { return kind != PrefixKind::none && kind != PrefixKind::disk; }

    // The byte length is left out, so "//srv/sh" and "\\srv\sh" are equal prefixes; names compare
    // byte for byte, so "C:" and "c:" differ.
    bool operator==(const Prefix& other) const {
        return kind == other.kind && first == other.first && second == other.second;
    }
};

enum class ComponentKind { current, parent, normal };

struct Component {
    ComponentKind kind;
    std::size_t begin;
    std::size_t end;
};

struct Parsed {
    std::string_view text;
    PathStyle style;
    Prefix prefix;
    bool physical_root = false;  // a separator right after the prefix
    std::vector<Component> components;

    bool has_root() const { return physical_root || prefix.implies_root(); }
    // For "C:\a" this is 2 plus 1, so the components start at byte 3.
    std::size_t root_end() const { return prefix.length + (physical_root ? 1 : 0); }
    std::string_view component_text(const Component& c) const {
        return text.substr(c.begin, c.end - c.begin);
    }
};

bool is_any_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text up to the first separator (or the end).
std::string_view take_until_separator(std::string_view s, bool verbatim) {
    // Verbatim text splits only at a backslash; otherwise "/" splits too.
    std::size_t i = 0;
    while (i < s.size() && !(s[i] == '\\' || (!verbatim && s[i] == '/'))) ++i;
    return s.substr(0, i);
}

Prefix parse_windows_prefix(std::string_view p) {
    Prefix prefix;
    auto sep = [](char c) { return c == '/' || c == '\\'; };
    if (p.starts_with(R"(\\?\)")) {
        std::string_view rest = p.substr(4);
        if (rest.starts_with(R"(UNC\)")) {
            rest.remove_prefix(4);
            prefix.kind = PrefixKind::verbatim_unc;
            prefix.first = take_until_separator(rest, true);
            // 8 is the length of the "\\?\UNC\" lead: "\\?\UNC\srv\sh\x" gives server "srv" and
            // length 11, then share "sh" and length 14.
            prefix.length = 8 + prefix.first.size();
            if (prefix.first.size() < rest.size()) {
                prefix.second = take_until_separator(rest.substr(prefix.first.size() + 1), true);
                prefix.length += 1 + prefix.second.size();
            }
        } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':' &&
                   (rest.size() == 2 || rest[2] == '\\')) {
            // The drive must end the text or be followed by a backslash; the length 6 covers
            // "\\?\C:".
            prefix.kind = PrefixKind::verbatim_disk;
            prefix.first = rest.substr(0, 1);
            prefix.length = 6;
        } else {
            prefix.kind = PrefixKind::verbatim;
            prefix.first = take_until_separator(rest, true);
            prefix.length = 4 + prefix.first.size();
        }
        return prefix;
    }
    if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {
        std::string_view rest = p.substr(2);
        if (rest.size() >= 2 && rest[0] == '.' && sep(rest[1])) {
            prefix.kind = PrefixKind::device;
            prefix.first = take_until_separator(rest.substr(2), false);
            prefix.length = 4 + prefix.first.size();
            return prefix;
        }
        const std::string_view server = take_until_separator(rest, false);
        // Without a server followed by a separator there is no prefix, so "\\srv" parses as a
        // rooted path whose one component is "srv".
        if (server.empty() || server.size() == rest.size()) return prefix;
        const std::string_view share = take_until_separator(rest.substr(server.size() + 1), false);
        // An empty share likewise gives no prefix, as for "\\srv\".
        if (share.empty()) return prefix;
        prefix.kind = PrefixKind::unc;
        prefix.first = server;
        prefix.second = share;
        // "\\srv\sh" gives 2 + 3 + 1 + 2 = 8.
        prefix.length = 2 + server.size() + 1 + share.size();
        return prefix;
    }
    if (p.size() >= 2 && is_ascii_letter(p[0]) && p[1] == ':') {
        // "C:x" gets a disk prefix with no root, so has_root stays false.
        prefix.kind = PrefixKind::disk;
        prefix.first = p.substr(0, 1);
        prefix.length = 2;
    }
    return prefix;
}

Parsed parse(std::string_view p, PathStyle style) {
    Parsed parsed;
    parsed.text = p;
    parsed.style = style;
    if (style == PathStyle::windows) parsed.prefix = parse_windows_prefix(p);
    const bool verbatim = parsed.prefix.verbatim();
    // In a verbatim path only a backslash separates, so "/" stays inside a component.
    auto is_sep = [&](char c) { return verbatim ? c == '\\' : is_any_separator(c, style); };

    std::size_t pos = parsed.prefix.length;
    if (pos < p.size() && is_sep(p[pos])) {
        parsed.physical_root = true;
        ++pos;
    }
    const std::size_t body = pos;
    // Empty chunks from doubled or trailing separators are skipped, and ".." is kept as a parent,
    // never resolved: "a//./b" gives a and b, while "./a" gives current and a.
    while (pos < p.size()) {
        std::size_t end = pos;
        while (end < p.size() && !is_sep(p[end])) ++end;
        const std::string_view chunk = p.substr(pos, end - pos);
        if (chunk == "..") {
            parsed.components.push_back({ComponentKind::parent, pos, end});
        } else if (chunk == ".") {
            // "." counts only in a verbatim path, or as the very first
            // component of a path that has no root.
            if (verbatim || (pos == body && !parsed.has_root()))
                parsed.components.push_back({ComponentKind::current, pos, end});
        } else if (!chunk.empty()) {
            parsed.components.push_back({ComponentKind::normal, pos, end});
        }
        pos = end + 1;
    }
    return parsed;
}

char main_separator(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

}  // namespace

// Equality is lexical: "a/./b" matches "a//b", but "a/../b" does not match "b", and case is
// significant.
bool same_path(std::string_view a, std::string_view b, PathStyle style) {
    const Parsed pa = parse(a, style);
    const Parsed pb = parse(b, style);
    if (!(pa.prefix == pb.prefix) || pa.has_root() != pb.has_root()) return false;
    if (pa.components.size() != pb.components.size()) return false;
    for (std::size_t i = 0; i < pa.components.size(); ++i) {
        const Component& ca = pa.components[i];
        const Component& cb = pb.components[i];
        if (ca.kind != cb.kind) return false;
        if (ca.kind == ComponentKind::normal && pa.component_text(ca) != pb.component_text(cb)) return false;
    }
    return true;
}

std::optional<std::string> parent_directory(std::string_view p, PathStyle style) {
    const Parsed parsed = parse(p, style);
    const std::size_t n = parsed.components.size();
    // No components, as for "/" or "C:\", means no parent.
    if (n == 0) return std::nullopt;
    // "C:\a\b" is cut at the end of "a", giving "C:\a"; "C:\a" falls back to the end of the root,
    // giving "C:\".
    const std::size_t end = n >= 2 ? parsed.components[n - 2].end : parsed.root_end();
    return std::string(p.substr(0, end));
}

bool is_absolute_path(std::string_view p, PathStyle style) {
    // In the POSIX style only a leading "/" counts.
    if (style == PathStyle::posix) return p.starts_with('/');
    const Parsed parsed = parse(p, style);
    // The Windows style needs both a prefix and a root: "C:\x" and "\\srv\sh" are absolute, while
    // "\x" and "C:x" are not.
    return parsed.prefix.kind != PrefixKind::none && parsed.has_root();
}

std::string join_path(std::string_view a, std::string_view b, PathStyle style) {
    const char sep = main_separator(style);
    if (style == PathStyle::posix) {
        if (b.starts_with('/')) return std::string(b);
        std::string out(a);
        // "a" and "b" give "a/b", "a/" and "b" give the same, and an empty first part gives "b".
        if (!out.empty() && out.back() != '/') out += sep;
        out += b;
        return out;
    }

    const Parsed pa = parse(a, style);
    const Parsed pb = parse(b, style);
    // A second part with a prefix of its own (drive, share, verbatim) or an
    // absolute one is used as written.
    if (pb.prefix.kind != PrefixKind::none || is_absolute_path(b, style)) return std::string(b);

    // "\\?\C:\x\y" joined with "..\z" drops y and adds z, giving "\\?\C:\x\z"; the separators
    // written are always backslashes.
    if (pa.prefix.verbatim() && !b.empty()) {
        // A verbatim path takes no "." or ".." and no "/", so the second
        // part is applied one component at a time.
        std::vector<std::string_view> names;
        for (const Component& c : pa.components) names.push_back(pa.component_text(c));
        bool rooted = pa.physical_root;
        // A rooted second part discards the first part's components but keeps its prefix.
        if (pb.physical_root) {
            names.clear();
            rooted = true;
        }
        for (const Component& c : pb.components) {
            switch (c.kind) {
                case ComponentKind::current:
                    break;
                case ComponentKind::parent:
                    // ".." never pops a "." or ".." taken over from the first part, and it is
                    // dropped when no name is left.
                    if (!names.empty() && names.back() != "." && names.back() != "..") names.pop_back();
                    break;
                case ComponentKind::normal:
                    names.push_back(pb.component_text(c));
                    break;
            }
        }
        std::string out(a.substr(0, pa.prefix.length));
        if (rooted) out += sep;
        // need_sep puts a separator between the prefix and the first name only when no root
        // separator was written.
        bool need_sep = !rooted;
        for (std::string_view name : names) {
            if (need_sep) out += sep;
            out += name;
            need_sep = true;
        }
        return out;
    }

    if (pb.physical_root) {
        // Rooted without a drive: keeps only the drive of the first part.
        std::string out(a.substr(0, pa.prefix.length));
        // "C:\a" joined with "\b" gives "C:\b"; a first part with no prefix leaves just "\b".
        out += b;
        return out;
    }

    std::string out(a);
    // A bare drive takes the second part directly, so "C:" and "x" give the drive-relative "C:x";
    // an empty first part likewise gets no separator.
    const bool bare_drive = pa.prefix.kind == PrefixKind::disk && pa.prefix.length == a.size();
    if (!out.empty() && !is_any_separator(out.back(), style) && !bare_drive) out += sep;
    out += b;
    return out;
}

}  // namespace trovik::preprocess::path_syntax
