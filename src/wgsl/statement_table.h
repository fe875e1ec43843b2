#pragma once
// The syntax tree's statements by id, stored compactly: a 20-byte record per
// statement (span, kind, small fields and two 32-bit words), with the
// payloads that need more words (declarations, control flow headers,
// attributed blocks) in an operand arena. Readers get each statement back
// as a Statement value.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wgsl/statement.h"

namespace trovik::wgsl {

class StatementTable {
public:
    StmtId add(const StatementNode& node, Span span);
    Statement operator[](StmtId id) const;
    Span span(StmtId id) const { return records_[static_cast<std::uint32_t>(id)].span; }
    void set_end(StmtId id, std::uint32_t end) { records_[static_cast<std::uint32_t>(id)].span.end = end; }

    std::size_t size() const { return records_.size(); }
    void reserve(std::size_t statements, std::size_t operand_words) {
        records_.reserve(statements);
        operands_.reserve(operand_words);
    }
    std::size_t capacity_bytes() const {
        return records_.capacity() * sizeof(Record) + operands_.capacity() * sizeof(std::uint32_t);
    }

private:
    struct Record {
        Span span;
        std::uint8_t kind = 0;  // the StatementNode alternative
        std::uint8_t a = 0;     // small fields, per kind
        std::uint8_t b = 0;
        std::uint8_t c = 0;
        std::uint32_t x = 0;    // a reference, or the first of its words in operands_
        std::uint32_t y = 0;
    };
    static_assert(sizeof(Record) == 20);

    std::vector<Record> records_;
    std::vector<std::uint32_t> operands_;
};

}  // namespace trovik::wgsl
