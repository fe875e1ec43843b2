// The table of constant values gives back every value exactly as stored:
// scalars at the edges of their alternatives from the compact entries, and
// composite values from where they are kept whole.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "wgsl/constant_table.h"

namespace trovik::wgsl {
namespace {

// Equal down to the bits of each double (-0.0 and NaN payloads included).
void expect_identical(const ConstantValue& a, const ConstantValue& b) {
    EXPECT_EQ(a.type, b.type);
    ASSERT_EQ(a.scalar.index(), b.scalar.index());
    if (const double* d = std::get_if<double>(&a.scalar)) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*d), std::bit_cast<std::uint64_t>(std::get<double>(b.scalar)));
    } else {
        EXPECT_EQ(a.scalar, b.scalar);
    }
    ASSERT_EQ(a.components.size(), b.components.size());
    for (std::size_t i = 0; i < a.components.size(); ++i) expect_identical(a.components[i], b.components[i]);
}

TEST(ConstantTable, GivesBackEveryValueExactly) {
    using Limits = std::numeric_limits<std::int64_t>;
    const ConstantValue vector{7, false, {{1, 1.5, {}}, {1, -0.0, {}}, {1, 3.0, {}}}};
    const std::vector<ConstantValue> values = {
        {0, true, {}},
        {0, false, {}},
        {2, Limits::min(), {}},
        {2, Limits::max(), {}},
        {3, std::int64_t{0xffffffff}, {}},
        {0xfffffffeu, -0.0, {}},
        {1, std::numeric_limits<double>::quiet_NaN(), {}},
        {1, -std::numeric_limits<double>::infinity(), {}},
        {1, std::numeric_limits<double>::denorm_min(), {}},
        vector,
        {9, false, {vector, vector}},  // nested composite
        {4, true, {{0, true, {}}}},    // a composite keeps its own scalar too
    };
    ConstantTable table;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table.push_back(values[i]), i);
    ASSERT_EQ(table.size(), values.size());
    for (std::uint32_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.type(i), values[i].type);
        expect_identical(table.get(i), values[i]);
        std::deque<ConstantValue> scratch;
        const ConstantValue* found = table.find(i, scratch);
        ASSERT_NE(found, nullptr);
        expect_identical(*found, values[i]);
        // Only a scalar is rebuilt; a composite is read where it is kept.
        EXPECT_EQ(scratch.size(), values[i].components.empty() ? 1u : 0u);
        if (!values[i].components.empty()) {
            EXPECT_EQ(found, table.find(i, scratch));
        }
    }
}

}  // namespace
}  // namespace trovik::wgsl
