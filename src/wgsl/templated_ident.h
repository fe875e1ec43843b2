#pragma once
// A possibly templated identifier of the syntax tree, and the table that
// stores them compactly.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wgsl/syntax_ids.h"

namespace trovik::wgsl {

// `name` or `name<arg, ...>`: type specifiers, callees of calls and
// constructors, and plain identifier expressions. Template arguments are
// expressions (types are identifier expressions with their own templates).
// A template list holds at least one argument (`<>` does not parse).
struct TemplatedIdent {
    Ident name;
    ListRange<ExprId> template_args;  // empty when there is no template list
    std::uint32_t end = 0;            // end of the closing '>', else of the name

    bool has_template_list() const { return !template_args.empty(); }
    Span span() const { return Span{name.span.start, end}; }  // name through the closing '>'
};


// Templated identifiers by id. Most are plain names, so each keeps only
// where its name starts and its length (5 bytes; a name of 255 bytes or more
// has its length in a side list). The rare template lists sit in a side
// arena in id order, found through one bit per id and a count of set bits
// per 64 ids.
class TemplatedIdentTable {
public:
    TemplatedIdentId add(const TemplatedIdent& ident) {
        const auto id = static_cast<std::uint32_t>(starts_.size());
        if (id % 64 == 0) {
            words_.push_back(0);
            before_.push_back(static_cast<std::uint32_t>(lists_.size()));
        }
        const std::uint32_t length = ident.name.span.end - ident.name.span.start;
        starts_.push_back(ident.name.span.start);
        lengths_.push_back(static_cast<std::uint8_t>(length < kLongName ? length : kLongName));
        if (length >= kLongName) long_names_.push_back(LongName{id, length});
        if (ident.has_template_list()) {
            words_.back() |= std::uint64_t{1} << (id % 64);
            lists_.push_back(TemplateList{ident.template_args, ident.end});
        }
        return static_cast<TemplatedIdentId>(id);
    }

    // Inlined: identifier lookups are on the resolver's hot path.
    [[gnu::always_inline]] TemplatedIdent operator[](TemplatedIdentId id) const {
        const auto i = static_cast<std::uint32_t>(id);
        const std::uint32_t start = starts_[i];
        std::uint32_t length = lengths_[i];
        if (length == kLongName) [[unlikely]] length = long_length(i);
        TemplatedIdent out{Ident{Span{start, start + length}}, {}, start + length};
        const std::uint64_t word = words_[i / 64];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (word & bit) {
            const TemplateList& list = lists_[before_[i / 64] + static_cast<std::uint32_t>(std::popcount(word & (bit - 1)))];
            out.template_args = list.args;
            out.end = list.end;
        }
        return out;
    }

    std::size_t size() const { return starts_.size(); }
    void reserve(std::size_t n) {
        starts_.reserve(n);
        lengths_.reserve(n);
        words_.reserve(n / 64 + 1);
        before_.reserve(n / 64 + 1);
    }
    std::size_t capacity_bytes() const {
        return starts_.capacity() * sizeof(std::uint32_t) + lengths_.capacity() +
               long_names_.capacity() * sizeof(LongName) + words_.capacity() * sizeof(std::uint64_t) +
               before_.capacity() * sizeof(std::uint32_t) + lists_.capacity() * sizeof(TemplateList);
    }

private:
    static constexpr std::uint32_t kLongName = 0xff;  // in lengths_: look the length up in long_names_

    struct TemplateList {
        ListRange<ExprId> args;
        std::uint32_t end = 0;
    };
    struct LongName {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
    };

    // Kept out of line: the lookup is rare and would keep operator[] from
    // being inlined.
    [[gnu::cold]] std::uint32_t long_length(std::uint32_t id) const;

    std::vector<std::uint32_t> starts_;     // by id: where the name starts
    std::vector<std::uint8_t> lengths_;     // by id: the name's length, or kLongName
    std::vector<LongName> long_names_;      // in id order: names of kLongName bytes or more
    std::vector<std::uint64_t> words_;      // bit i % 64 of word i / 64: id i has a template list
    std::vector<std::uint32_t> before_;     // per word: template lists of the ids before it
    std::vector<TemplateList> lists_;       // in id order
};

}  // namespace trovik::wgsl
