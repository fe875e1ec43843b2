#pragma once
// The syntax tree's module-scope declarations in source order, stored
// compactly. Most are functions without attributes or documentation
// comments, with a short name and few parameters: each of those is a
// 28-byte record (the 60 bytes of a GlobalDecl otherwise). Every other
// declaration keeps its GlobalDecl in a side list that its record names.
// Readers get each declaration back as a GlobalDecl value.

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "wgsl/global_decl.h"

namespace trovik::wgsl {

class DeclTable {
public:
    void push_back(const GlobalDecl& decl) {
        Record r;
        r.span = decl.span;
        const auto* f = std::get_if<FunctionDecl>(&decl.node);
        const std::uint32_t name_length = f ? f->name.span.end - f->name.span.start : 0;
        if (f && f->attributes.empty() && f->return_attributes.empty() && decl.doc.empty() &&
            name_length <= kMaxShort && f->params.count <= kMaxShort) {
            r.name_start = f->name.span.start;
            r.name_length = static_cast<std::uint8_t>(name_length);
            r.params_first = f->params.first;
            r.params_count = static_cast<std::uint8_t>(f->params.count);
            r.return_type = f->return_type;
            r.body_or_other = static_cast<std::uint32_t>(f->body);
        } else {
            r.other = 1;
            r.body_or_other = static_cast<std::uint32_t>(others_.size());
            others_.push_back(decl);
        }
        records_.push_back(r);
    }

    GlobalDecl operator[](std::size_t index) const {
        const Record& r = records_[index];
        if (r.other) return others_[r.body_or_other];
        FunctionDecl f;
        f.name = Ident{Span{r.name_start, r.name_start + r.name_length}};
        f.params = ListRange<Param>{r.params_first, r.params_count};
        f.return_type = r.return_type;
        f.body = static_cast<StmtId>(r.body_or_other);
        return GlobalDecl{f, {}, r.span};
    }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    class iterator {
    public:
        iterator(const DeclTable* table, std::size_t index) : table_(table), index_(index) {}
        GlobalDecl operator*() const { return (*table_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        const DeclTable* table_;
        std::size_t index_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

    void reserve(std::size_t n) { records_.reserve(n); }
    std::size_t capacity_bytes() const {
        return records_.capacity() * sizeof(Record) + others_.capacity() * sizeof(GlobalDecl);
    }

private:
    static constexpr std::uint32_t kMaxShort = 0xff;  // longest name, most parameters in a record

    struct Record {
        Span span;
        std::uint32_t name_start = 0;
        std::uint32_t params_first = 0;
        TemplatedIdentId return_type = kNoTemplatedIdent;
        std::uint32_t body_or_other = 0;  // the body's StmtId, or an index into others_
        std::uint8_t name_length = 0;
        std::uint8_t params_count = 0;
        std::uint8_t other = 0;           // 1: the declaration is others_[body_or_other]
    };
    static_assert(sizeof(Record) == 28);

    std::vector<Record> records_;
    std::vector<GlobalDecl> others_;
};

}  // namespace trovik::wgsl
