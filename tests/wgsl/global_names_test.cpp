// The table of module-scope names: lookups after the table has grown well
// past its first size, redeclarations, and near misses (prefixes, longer
// names, other letters at the same length) that must not be found.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wgsl/resolver/global_names.h"

namespace trovik::wgsl {
namespace {

// A table whose declarations are positions in `spelled`.
GlobalNames names_in(const std::vector<std::string>& spelled) {
    return GlobalNames([&spelled](std::uint32_t decl) { return std::string_view(spelled[decl]); });
}

TEST(GlobalNames, FindsEveryNameAfterGrowing) {
    // Each name is declared at an even position; the odd ones are other
    // declarations.
    std::vector<std::string> spelled;
    for (int i = 0; i < 5000; ++i) {
        spelled.push_back("name" + std::to_string(i));
        spelled.push_back("other");
    }
    GlobalNames names = names_in(spelled);
    names.reserve(4);
    for (std::uint32_t i = 0; i < spelled.size(); i += 2) EXPECT_FALSE(names.insert(spelled[i], i));
    for (std::uint32_t i = 0; i < spelled.size(); i += 2) {
        auto found = names.find(spelled[i]);
        ASSERT_TRUE(found) << spelled[i];
        EXPECT_EQ(*found, i) << spelled[i];
    }
}

TEST(GlobalNames, RedeclarationKeepsTheFirst) {
    const std::vector<std::string> spelled = {"", "", "", "light", "", "", "", "", "", "light"};
    GlobalNames names = names_in(spelled);
    names.reserve(2);
    EXPECT_FALSE(names.insert("light", 3));
    EXPECT_EQ(names.insert("light", 9), std::optional<std::uint32_t>(3));
    EXPECT_EQ(names.find("light"), std::optional<std::uint32_t>(3));
}

TEST(GlobalNames, NearMissesAreNotFound) {
    const std::vector<std::string> spelled = {"color", "c"};
    GlobalNames names = names_in(spelled);
    names.reserve(8);
    names.insert("color", 0);
    names.insert("c", 1);
    const char* absent[] = {"", "colo", "colors", "colour", "Color", "cc", "d"};
    for (const char* name : absent) EXPECT_FALSE(names.find(name)) << name;
    EXPECT_EQ(names.find("c"), std::optional<std::uint32_t>(1));
    EXPECT_FALSE(names_in(spelled).find("color"));
}

}  // namespace
}  // namespace trovik::wgsl
