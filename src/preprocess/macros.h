#pragma once
// Macro definitions (#define) and their textual expansion on one line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "preprocess/limits.h"

namespace trovik::preprocess {

struct MacroDef {
    struct ObjectLike {
        std::string body;  // the replacement text, trimmed

        friend bool operator==(const ObjectLike&, const ObjectLike&) = default;
    };
    struct FunctionLike {
        std::vector<std::string> params;  // in the order written, each trimmed
        std::string body;                 // the replacement text, trimmed

        friend bool operator==(const FunctionLike&, const FunctionLike&) = default;
    };

    std::variant<ObjectLike, FunctionLike> form;

    friend bool operator==(const MacroDef&, const MacroDef&) = default;
};

// A parsed #define: the macro's name (one or more identifier bytes, possibly
// beginning with a digit) and its definition.
struct DefineDirective {
    std::string name;
    MacroDef def;
};

// Parses the argument of a #define (the text after the keyword) or gives the
// error message.
std::expected<DefineDirective, std::string> parse_define(std::string_view text);

// `inner` cut at every ",", each piece trimmed; empty pieces stay.
std::vector<std::string> split_params(std::string_view inner);

// `text` with every whole-word occurrence of `name` replaced (an occurrence
// begins at an ASCII byte and is not preceded or followed by an identifier
// byte); nothing when no occurrence was replaced. Inserted text is not
// searched again. An empty name is never found.
std::optional<std::string> replace_identifier(std::string_view text, std::string_view name,
                                              std::string_view replacement);

// A hash of a word's first byte, last byte and length: its shape. The
// filters over words keep its high bits.
std::uint32_t word_shape(std::string_view word) noexcept;

// The shapes of the words (maximal runs of identifier bytes) of a text, in
// 1024 bits: a clear bit proves that no word of that shape occurs.
class WordShapes {
public:
    void clear() noexcept { bits_.fill(0); }
    void add_words(std::string_view text) noexcept;
    void add(const WordShapes& other) noexcept {
        for (std::size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
    }
    bool may_hold(std::uint32_t shape) const noexcept {
        const std::uint32_t slot = shape >> (32 - 10);
        return (bits_[slot / 64] >> (slot % 64)) & 1;
    }

private:
    std::array<std::uint64_t, 16> bits_{};
};

// The macros of one run, by name. Besides the entries it keeps a small
// filter over the names so that a line none of whose words is a macro name
// is recognised with one scan and no lookup for most words.
class MacroTable {
public:
    struct Entry {
        std::string name;
        MacroDef def;
        // True when the name is made only of identifier bytes; such a name
        // can only match a whole word of a line.
        bool is_word = false;
        // word_shape of the name when is_word.
        std::uint32_t shape = 0;
        // The words of an object-like macro's body.
        WordShapes body_words;
    };

    bool empty() const noexcept { return entries_.empty(); }
    std::size_t size() const noexcept { return entries_.size(); }
    // In no particular order.
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    const MacroDef* find(std::string_view name) const;

    // Inserts or replaces the macro `name`.
    void set(std::string name, MacroDef def);
    // Removes `name`; an absent name is no error.
    void erase(std::string_view name);

    // False only when expanding `line` certainly changes nothing: no word of
    // the line is the name of a macro and no macro with another kind of
    // name occurs in it.
    bool may_expand(std::string_view line) const;

private:
    static constexpr std::size_t kFilterBits = 1u << 14;

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    void add_to_filter(const Entry& entry);
    void rebuild_filter();

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
    // One bit per shape of the word names; a clear bit proves that no word
    // name has that shape.
    std::array<std::uint64_t, kFilterBits / 64> filter_{};
    // Names that hold other bytes (only configured defines can), which can
    // match inside a line without being a whole word of it. Names whose
    // first byte is not ASCII never match and are left out.
    std::vector<std::string> other_names_;
};

// The most passes over a line; reaching it is silent.
inline constexpr int kMaxExpansionPasses = 100;

// Expands the macros of `macros` in one line: up to kMaxExpansionPasses
// passes, each visiting every macro once, until a pass changes nothing.
// Expansion of a macro that holds its own name more than once multiplies
// the line in every pass, so the line may grow by at most `max_growth`
// bytes: once a replacement would make it longer, the expansion stops and
// gives nothing, which keeps memory and time per line bounded for any macro
// table.
std::optional<std::string> expand_line(std::string_view line, const MacroTable& macros,
                                       std::size_t max_growth = PreprocessLimits{}.max_line_growth);

}  // namespace trovik::preprocess
