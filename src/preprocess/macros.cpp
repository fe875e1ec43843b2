/*
 * Parses #define arguments into object-like or function-like definitions, keeps them in a
 * MacroTable, and expands them on one line. MacroTable pairs a dense vector of entries with a name
 * index, a 16384-bit filter over the shapes of word names and a list of the other names, so
 * may_expand can pass over most lines with one scan. expand_line then makes repeated passes,
 * applying each entry through replace_into (whole-word replacement) or expand_call (the first call
 * of a function-like macro). Both stop once the output exceeds the per-line limit. A 1024-bit
 * WordShapes of the current line lets a pass skip word names that cannot occur in it.
 */
#include "preprocess/macros.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "preprocess/text.h"

namespace trovik::preprocess {

std::expected<DefineDirective, std::string> parse_define(std::string_view text) {
    // Trimmed first, so a text that trims to nothing gets the missing-name error.
    text = trim(text);
    if (text.empty()) return std::unexpected(std::string("#define requires a name"));
    // The name is the longest leading run of identifier bytes, and what follows becomes the body
    // unless it is "(", so "A+B" defines A with the body "+B".
    std::size_t name_len = 0;
    while (name_len < text.size() && is_identifier_byte(text[name_len])) ++name_len;
    if (name_len == 0) return std::unexpected(std::string("#define requires a valid identifier"));

    DefineDirective directive;
    directive.name = std::string(text.substr(0, name_len));
    const std::string_view rest = text.substr(name_len);
    // Only a "(" directly after the name makes a function-like macro; "F (x)" is object-like with
    // the body "(x)".
    if (!rest.empty() && rest.front() == '(') {
        // The first ")" ends the parameter list; parentheses do not nest here.
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos) {
            return std::unexpected(std::string("unclosed parenthesis in #define"));
        }
        const std::string_view inner = rest.substr(1, close - 1);
        MacroDef::FunctionLike function;
        // An empty or blank list gives no parameters, so "F()" and "F( )" both take zero, while
        // "F(a,)" keeps an empty second parameter.
        if (!trim(inner).empty()) function.params = split_params(inner);
        // The body is everything after the first ")", trimmed.
        function.body = std::string(trim(rest.substr(close + 1)));
        directive.def.form = std::move(function);
    } else {
        directive.def.form = MacroDef::ObjectLike{std::string(trim(rest))};
    }
    return directive;
}

// Always gives at least one piece: "" gives one empty piece, and "a, b" gives "a" and "b".
std::vector<std::string> split_params(std::string_view inner) {
    std::vector<std::string> params;
    while (true) {
        const std::size_t comma = inner.find(',');
        params.emplace_back(trim(inner.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return params;
}

namespace {

// On unchanged the output string is untouched; on replaced it holds the whole new text; on
// too_long it holds a partial text that is not used.
enum class Outcome { unchanged, replaced, too_long };

// replace_identifier writing into `out`; gives too_long as soon as the new
// text would exceed `limit` bytes.
Outcome replace_into(std::string_view text, std::string_view name, std::string_view replacement,
                     std::string& out, std::size_t limit) {
    // An occurrence begins at an ASCII byte, so a name whose first byte is
    // not ASCII is never found.
    if (name.empty() || static_cast<unsigned char>(name.front()) >= 0x80) return Outcome::unchanged;
    // `out` is cleared only at the first whole-word match, so on unchanged the caller's buffer
    // keeps its old contents.
    bool any = false;
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(name, pos);
        if (at == std::string_view::npos) break;
        const std::size_t end = at + name.size();
        const bool starts_word = at == 0 || !is_identifier_byte(text[at - 1]);
        const bool ends_word = end == text.size() || !is_identifier_byte(text[end]);
        if (!starts_word || !ends_word) {
            // A match inside a longer word, such as "ab" in "cab", resumes one byte later, so
            // overlapping occurrences are still tried.
            pos = at + 1;
            continue;
        }
        if (!any) {
            out.clear();
            any = true;
        }
        // Copies the text since the last match and then the replacement; checking after each match
        // bounds memory even for many occurrences. With text "a+a", name "a" and replacement "bb",
        // out becomes "bb", then "bb+bb".
        out.append(text.substr(copied, at - copied));
        out.append(replacement);
        if (out.size() > limit) return Outcome::too_long;
        copied = pos = end;
    }
    if (!any) return Outcome::unchanged;
    // Appends the tail after the last occurrence; this final length can still exceed the limit.
    out.append(text.substr(copied));
    return out.size() > limit ? Outcome::too_long : Outcome::replaced;
}

// Position of the first `name` directly followed by "(" in `text`.
std::size_t find_call(std::string_view text, std::string_view name) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(name, pos);
        if (at == std::string_view::npos) return at;
        const std::size_t end = at + name.size();
        // Only a "(" immediately after the name counts, so "F (x)" is never a call.
        if (end < text.size() && text[end] == '(') return at;
        pos = at + 1;
    }
}

// Expands the first call of a function-like macro in `text` into `out`.
Outcome expand_call(std::string_view text, std::string_view name, const MacroDef::FunctionLike& macro,
                    std::string& out, std::size_t limit, std::vector<std::string_view>& args,
                    std::string& scratch) {
    const std::size_t at = find_call(text, name);
    if (at == std::string_view::npos) return Outcome::unchanged;
    // A name that ends a longer word, as in "XF(", is not a call.
    if (at > 0 && is_identifier_byte(text[at - 1])) return Outcome::unchanged;

    // Collect the arguments; only parentheses nest.
    args.clear();
    std::size_t arg_start = at + name.size() + 1;
    std::size_t close = std::string_view::npos;
    int depth = 1;
    // Arguments are trimmed views into `text`. Only parentheses nest, so "F([a,b])" has the two
    // arguments "[a" and "b]".
    for (std::size_t i = arg_start; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                args.push_back(trim(text.substr(arg_start, i - arg_start)));
                close = i;
                break;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back(trim(text.substr(arg_start, i - arg_start)));
            arg_start = i + 1;
        }
    }
    // A call whose ")" is not on this line is left as it is.
    if (close == std::string_view::npos) return Outcome::unchanged;
    // A zero-parameter macro matches only an empty list such as "F()", which collects one empty
    // argument. Otherwise the counts must be equal, so a one-parameter macro accepts "F()" with an
    // empty argument.
    const bool matches = macro.params.empty() ? args.size() == 1 && args.front().empty()
                                              : args.size() == macro.params.size();
    if (!matches) return Outcome::unchanged;

    // Parameters are substituted in order, each step on the previous result.
    std::string expansion = macro.body;
    // Since each parameter is replaced in the previous result, an argument can be rewritten by a
    // later parameter: with params (a, b), args "b" and "1" and body "a+b", the result is "b+b",
    // then "1+1".
    for (std::size_t k = 0; k < macro.params.size(); ++k) {
        switch (replace_into(expansion, macro.params[k], args[k], scratch, limit)) {
            case Outcome::replaced: expansion.swap(scratch); break;
            case Outcome::too_long: return Outcome::too_long;
            case Outcome::unchanged: break;
        }
    }
    // The text before the name, the expansion and the text after ")" are measured before any copy,
    // so `out` is filled after a single reserve.
    const std::size_t total = at + expansion.size() + (text.size() - close - 1);
    if (total > limit) return Outcome::too_long;
    out.clear();
    out.reserve(total);
    out.append(text.substr(0, at));
    out.append(expansion);
    out.append(text.substr(close + 1));
    return Outcome::replaced;
}

// 256-entry table of identifier bytes for the word scan.
constexpr std::array<bool, 256> kIdentifierTable = [] {
    std::array<bool, 256> table{};
    // Precomputed so that the word scan classifies each byte with one array index.
    for (int c = 0; c < 256; ++c) table[c] = is_identifier_byte(static_cast<unsigned char>(c));
    return table;
}();

// An empty name is not a word name; a name holding any non-identifier byte is not one either.
bool is_word_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        if (!is_identifier_byte(c)) return false;
    }
    return true;
}

// Calls `visit` with every maximal run of identifier bytes of `line` until
// it gives false.
template <typename Visit>
void for_each_word(std::string_view line, Visit&& visit) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        if (!kIdentifierTable[static_cast<unsigned char>(line[i])]) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && kIdentifierTable[static_cast<unsigned char>(line[i])]) ++i;
        // Stopping as soon as `visit` gives false lets may_expand end at the first macro word.
        if (!visit(line.substr(start, i - start))) return;
    }
}

}  // namespace

// With an unbounded limit replace_into cannot give too_long, so the result is either the new text
// or nothing.
std::optional<std::string> replace_identifier(std::string_view text, std::string_view name,
                                              std::string_view replacement) {
    std::string out;
    if (replace_into(text, name, replacement, out, std::numeric_limits<std::size_t>::max()) ==
        Outcome::replaced) {
        return out;
    }
    return std::nullopt;
}

const MacroDef* MacroTable::find(std::string_view name) const {
    const auto it = index_.find(name);
    // The pointer refers into entries_, so a later set that grows the vector, or an erase that
    // moves entries, can leave it dangling.
    return it == index_.end() ? nullptr : &entries_[it->second].def;
}

namespace {

// Only object-like bodies record their words; after a function-like expansion expand_line rescans
// the whole line instead.
void set_definition(MacroTable::Entry& entry, MacroDef def) {
    entry.def = std::move(def);
    entry.body_words.clear();
    if (const auto* object = std::get_if<MacroDef::ObjectLike>(&entry.def.form)) {
        entry.body_words.add_words(object->body);
    }
}

}  // namespace

void MacroTable::set(std::string name, MacroDef def) {
    // Redefining keeps the entry's slot, name, shape and filter bit, which stay valid because the
    // name is unchanged; only the definition and the body words change.
    if (const auto it = index_.find(name); it != index_.end()) {
        set_definition(entries_[it->second], std::move(def));
        return;
    }
    Entry entry;
    entry.is_word = is_word_name(name);
    entry.shape = entry.is_word ? word_shape(name) : 0;
    entry.name = std::move(name);
    set_definition(entry, std::move(def));
    // The index is recorded as entries_.size() before push_back, which is exactly the position the
    // entry then takes.
    index_.emplace(entry.name, entries_.size());
    add_to_filter(entry);
    entries_.push_back(std::move(entry));
}

void MacroTable::erase(std::string_view name) {
    const auto it = index_.find(name);
    if (it == index_.end()) return;
    const std::size_t slot = it->second;
    index_.erase(it);
    // Removal moves the last entry into the freed slot so entries_ stays dense, which is why
    // entries() has no fixed order; the moved entry's index is updated to match.
    if (slot + 1 != entries_.size()) {
        entries_[slot] = std::move(entries_.back());
        index_.find(entries_[slot].name)->second = slot;
    }
    entries_.pop_back();
    // Several names of equal shape can share one filter bit, so a bit cannot be cleared for a
    // single name; the filter and other_names_ are rebuilt from every entry instead.
    rebuild_filter();
}

// `word` must not be empty, and its length enters modulo 65536. For "ab" the packed value is 0x61
// | 0x62 << 8 | 2 << 16, that is 0x00026261, before the multiplication spreads it into the high
// bits that the filters keep.
std::uint32_t word_shape(std::string_view word) noexcept {
    const std::uint32_t first = static_cast<unsigned char>(word.front());
    const std::uint32_t last = static_cast<unsigned char>(word.back());
    const std::uint32_t len = static_cast<std::uint32_t>(word.size() & 0xFFFF);
    return (first | (last << 8) | (len << 16)) * 0x9E3779B1u;
}

void WordShapes::add_words(std::string_view text) noexcept {
    for_each_word(text, [&](std::string_view word) {
        // The top 10 bits pick one of 1024 bits: slot 130 sets bit 2 of bits_[2].
        const std::uint32_t slot = word_shape(word) >> (32 - 10);
        bits_[slot / 64] |= std::uint64_t{1} << (slot % 64);
        return true;
    });
}

void MacroTable::add_to_filter(const Entry& entry) {
    if (entry.is_word) {
        // Word names use the top 14 bits, a finer filter than the 1024 bits kept per line, so
        // fewer lines pass may_expand by chance.
        const std::size_t slot = entry.shape >> (32 - 14);
        filter_[slot / 64] |= std::uint64_t{1} << (slot % 64);
    } else if (!entry.name.empty() && static_cast<unsigned char>(entry.name.front()) < 0x80) {
        other_names_.push_back(entry.name);
    }
}

void MacroTable::rebuild_filter() {
    filter_.fill(0);
    other_names_.clear();
    for (const Entry& entry : entries_) add_to_filter(entry);
}

bool MacroTable::may_expand(std::string_view line) const {
    // Names that are not words can occur anywhere in a line, so each is searched for as a plain
    // substring first.
    for (const std::string& name : other_names_) {
        if (line.find(name) != std::string_view::npos) return true;
    }
    bool found = false;
    for_each_word(line, [&](std::string_view word) {
        const std::size_t slot = word_shape(word) >> (32 - 14);
        // A set bit can come from another name of the same shape, so the index lookup (a
        // string_view through the transparent hash) confirms the word; the scan stops at the first
        // word that is a macro.
        if ((filter_[slot / 64] >> (slot % 64)) & 1) found = index_.contains(word);
        return !found;
    });
    return found;
}

std::optional<std::string> expand_line(std::string_view line, const MacroTable& macros, std::size_t max_growth) {
    // A line with no candidate is copied as it is.
    if (macros.empty() || !macros.may_expand(line)) return std::string(line);
    // The growth is clamped so that the sum cannot overflow: with max_growth at the size_t
    // maximum, the limit is that maximum.
    const std::size_t limit =
        line.size() + std::min(max_growth, std::numeric_limits<std::size_t>::max() - line.size());
    std::string current(line);
    std::string next;
    std::string scratch;
    std::vector<std::string_view> args;
    // The words of `current`, or more: after an object-like replacement the
    // body's words are added (the replaced word may linger, which only costs
    // a useless visit); after a call the line is scanned again, since the
    // expansion can join the word that follows the call.
    WordShapes shapes;
    shapes.add_words(current);
    // Within a pass, entries run in table order, and each sees the replacements made by the ones
    // before it.
    for (int pass = 0; pass < kMaxExpansionPasses; ++pass) {
        bool changed = false;
        for (const MacroTable::Entry& entry : macros.entries()) {
            // An empty name (a configured define can have one) expands nothing.
            if (entry.name.empty()) continue;
            // A word name must be a word of the line to do anything: an
            // object-like macro replaces whole words only, and a call counts
            // only when no identifier byte precedes the name, so the name
            // then ends at the "(" as a whole word.
            if (entry.is_word && !shapes.may_hold(entry.shape)) continue;
            const auto* object = std::get_if<MacroDef::ObjectLike>(&entry.def.form);
            const Outcome outcome =
                object ? replace_into(current, entry.name, object->body, next, limit)
                       : expand_call(current, entry.name, std::get<MacroDef::FunctionLike>(entry.def.form), next,
                                     limit, args, scratch);
            // Any step that is too long fails the whole line; no partial expansion is returned.
            if (outcome == Outcome::too_long) return std::nullopt;
            if (outcome == Outcome::replaced) {
                // Swapping keeps both buffers' allocations for the next step; `next` then holds
                // stale text, which replace_into and expand_call either overwrite or leave unused.
                current.swap(next);
                if (object) {
                    shapes.add(entry.body_words);
                } else {
                    shapes.clear();
                    shapes.add_words(current);
                }
                changed = true;
            }
        }
        // A pass with no replacement ends the expansion. Otherwise the loop stops silently after
        // kMaxExpansionPasses passes, so a self-referencing macro ends here or at the growth
        // limit.
        if (!changed) break;
    }
    return current;
}

}  // namespace trovik::preprocess
