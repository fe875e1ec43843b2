#pragma once
// The syntax tree's function parameters, stored compactly: 16 bytes each
// (name, type and one word) instead of the 28 of a Param. A parameter's span
// runs from its name through its type, so only the rare one with attributes
// (or a span that does not follow that rule) keeps its attributes and span
// in a side list, named by the word. Readers get each parameter back as a
// Param value.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wgsl/attribute.h"
#include "wgsl/syntax_ids.h"
#include "wgsl/templated_ident.h"

namespace trovik::wgsl {

// `name: type`, with attributes before it (entry-point inputs).
struct Param {
    ListRange<Attribute> attributes;
    Ident name;
    TemplatedIdentId type = kNoTemplatedIdent;
    Span span;  // first attribute (or name) through the type
};

class ParamTable {
public:
    // `type_end` is where the parameter's type ends in the source.
    void add(const Param& param, std::uint32_t type_end) {
        Record r{param.name.span, param.type, kPlain};
        if (!param.attributes.empty() || param.span != Span{param.name.span.start, type_end}) {
            r.extra = static_cast<std::uint32_t>(extras_.size());
            extras_.push_back(Extra{param.attributes, param.span});
        }
        records_.push_back(r);
    }

    Param at(std::uint32_t index, const TemplatedIdentTable& idents) const {
        const Record& r = records_[index];
        if (r.extra != kPlain) {
            const Extra& x = extras_[r.extra];
            return Param{x.attributes, Ident{r.name}, r.type, x.span};
        }
        return Param{{}, Ident{r.name}, r.type, Span{r.name.start, idents[r.type].end}};
    }

    std::size_t size() const { return records_.size(); }
    void reserve(std::size_t n) { records_.reserve(n); }
    std::size_t capacity_bytes() const {
        return records_.capacity() * sizeof(Record) + extras_.capacity() * sizeof(Extra);
    }

private:
    static constexpr std::uint32_t kPlain = 0xffffffffu;  // no side entry

    struct Record {
        Span name;
        TemplatedIdentId type = kNoTemplatedIdent;
        std::uint32_t extra = kPlain;  // index into extras_, or kPlain
    };
    static_assert(sizeof(Record) == 16);
    struct Extra {
        ListRange<Attribute> attributes;
        Span span;
    };

    std::vector<Record> records_;
    std::vector<Extra> extras_;
};

// A function's parameters, a run of the table, read as values.
class ParamList {
public:
    ParamList(const ParamTable& table, const TemplatedIdentTable& idents, ListRange<Param> range)
        : table_(&table), idents_(&idents), range_(range) {}

    std::size_t size() const { return range_.count; }
    bool empty() const { return range_.count == 0; }
    Param operator[](std::size_t i) const { return table_->at(range_.first + static_cast<std::uint32_t>(i), *idents_); }

    class iterator {
    public:
        iterator(const ParamTable* table, const TemplatedIdentTable* idents, std::uint32_t index)
            : table_(table), idents_(idents), index_(index) {}
        Param operator*() const { return table_->at(index_, *idents_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        const ParamTable* table_;
        const TemplatedIdentTable* idents_;
        std::uint32_t index_;
    };
    iterator begin() const { return iterator(table_, idents_, range_.first); }
    iterator end() const { return iterator(table_, idents_, range_.first + range_.count); }

private:
    const ParamTable* table_;
    const TemplatedIdentTable* idents_;
    ListRange<Param> range_;
};

}  // namespace trovik::wgsl
