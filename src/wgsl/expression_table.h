#pragma once
// The syntax tree's expressions by id, stored compactly: a 16-byte record
// per expression (span, kind, small fields and one 32-bit reference), with
// the payloads that need more than one reference (callees with their
// argument runs; binary, index and member operands unless the one added
// last is the expression right before) in an operand arena.
// Readers get each expression back as an Expression value.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wgsl/expression.h"

namespace trovik::wgsl {

class ExpressionTable {
public:
    // A member expression's name must end where the expression does.
    ExprId add(const ExpressionNode& node, Span span);
    Expression operator[](ExprId id) const;
    Span span(ExprId id) const { return records_[static_cast<std::uint32_t>(id)].span; }

    std::size_t size() const { return records_.size(); }
    void reserve(std::size_t expressions, std::size_t operand_words) {
        records_.reserve(expressions);
        operands_.reserve(operand_words);
    }
    std::size_t capacity_bytes() const {
        return records_.capacity() * sizeof(Record) + operands_.capacity() * sizeof(std::uint32_t);
    }

private:
    struct Record {
        Span span;
        std::uint8_t kind = 0;  // the ExpressionNode alternative
        std::uint8_t a = 0;     // operator, or literal kind
        std::uint8_t b = 0;     // literal suffix
        std::uint8_t c = 0;     // literal flags
        std::uint32_t ref = 0;  // the one reference, or the first of its words in operands_
    };
    static_assert(sizeof(Record) == 16);
    // How many records ahead of the one read the next ones are asked for (8 cache lines).
    static constexpr std::uint32_t kReadAhead = 32;

    std::uint32_t push_operands(std::uint32_t x, std::uint32_t y) {
        const auto at = static_cast<std::uint32_t>(operands_.size());
        operands_.push_back(x);
        operands_.push_back(y);
        return at;
    }

    std::vector<Record> records_;
    std::vector<std::uint32_t> operands_;
};

}  // namespace trovik::wgsl
