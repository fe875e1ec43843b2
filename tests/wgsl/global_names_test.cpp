// The table of module-scope names: lookups after the table has grown well
// past its first size, redeclarations, and near misses (prefixes, longer
// names, other letters at the same length) that must not be found.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wgsl/resolver/global_names.h"

namespace trovik::wgsl {
namespace {

TEST(GlobalNames, FindsEveryNameAfterGrowing) {
    GlobalNames names;
    names.reserve(4);
    std::vector<std::string> spelled;
    for (int i = 0; i < 5000; ++i) spelled.push_back("name" + std::to_string(i));
    for (std::uint32_t i = 0; i < spelled.size(); ++i) EXPECT_FALSE(names.insert(spelled[i], i * 2));
    for (std::uint32_t i = 0; i < spelled.size(); ++i) {
        auto found = names.find(spelled[i]);
        ASSERT_TRUE(found) << spelled[i];
        EXPECT_EQ(*found, i * 2) << spelled[i];
    }
}

TEST(GlobalNames, RedeclarationKeepsTheFirst) {
    GlobalNames names;
    names.reserve(2);
    EXPECT_FALSE(names.insert("light", 3));
    EXPECT_EQ(names.insert("light", 9), std::optional<std::uint32_t>(3));
    EXPECT_EQ(names.find("light"), std::optional<std::uint32_t>(3));
}

TEST(GlobalNames, NearMissesAreNotFound) {
    GlobalNames names;
    names.reserve(8);
    names.insert("color", 0);
    names.insert("c", 1);
    const char* absent[] = {"", "colo", "colors", "colour", "Color", "cc", "d"};
    for (const char* name : absent) EXPECT_FALSE(names.find(name)) << name;
    EXPECT_EQ(names.find("c"), std::optional<std::uint32_t>(1));
    EXPECT_FALSE(GlobalNames().find("color"));
}

}  // namespace
}  // namespace trovik::wgsl
