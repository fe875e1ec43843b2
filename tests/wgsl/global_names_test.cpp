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

TEST(GlobalNames, RepeatedLookupsFollowInsertions) {
    // Lookups are remembered, found or not: a name looked up before it was
    // inserted must be found afterwards, and names too long to remember, or
    // sharing a remembered entry with others, must still answer correctly.
    std::vector<std::string> spelled = {"first"};
    for (int i = 1; i < 2000; ++i) spelled.push_back("n" + std::to_string(i));
    spelled.push_back(std::string(40, 'q'));
    GlobalNames names = names_in(spelled);
    names.reserve(4);
    names.insert("first", 0);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(names.find("first"), std::optional<std::uint32_t>(0));
        for (std::uint32_t i = 1; i < spelled.size(); ++i) EXPECT_FALSE(names.find(spelled[i])) << spelled[i];
    }
    for (std::uint32_t i = 1; i < spelled.size(); ++i) names.insert(spelled[i], i);
    for (int round = 0; round < 2; ++round)
        for (std::uint32_t i = 1; i < spelled.size(); ++i) EXPECT_EQ(names.find(spelled[i]), std::optional<std::uint32_t>(i)) << spelled[i];
    EXPECT_FALSE(names.find(std::string(41, 'q')));
    EXPECT_FALSE(names.find("n20000"));
}

TEST(GlobalNames, ExpectedNamesAreFoundWithoutTheTable) {
    // A walk announces each declaration as it reaches it; the next lookup of
    // that name reads no spelling from the table, and announcing many names
    // (sharing entries, or too long to keep) changes no answer.
    std::vector<std::string> spelled;
    for (int i = 0; i < 600; ++i) spelled.push_back("global" + std::to_string(i));
    spelled.push_back(std::string(30, 'z'));
    int spellings_read = 0;
    GlobalNames names([&](std::uint32_t decl) {
        ++spellings_read;
        return std::string_view(spelled[decl]);
    });
    names.reserve(spelled.size());
    for (std::uint32_t i = 0; i < spelled.size(); ++i) names.insert(spelled[i], i);
    for (std::uint32_t i = 0; i < spelled.size(); ++i) {
        names.expect(spelled[i], i);
        const int before = spellings_read;
        EXPECT_EQ(names.find(spelled[i]), std::optional<std::uint32_t>(i)) << spelled[i];
        if (i < 600) EXPECT_EQ(spellings_read, before) << spelled[i];  // short enough to keep
    }
    for (std::uint32_t i = 0; i < spelled.size(); ++i)
        EXPECT_EQ(names.find(spelled[i]), std::optional<std::uint32_t>(i)) << spelled[i];
    EXPECT_FALSE(names.find("global600"));
}

}  // namespace
}  // namespace trovik::wgsl
