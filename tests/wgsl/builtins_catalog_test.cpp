// The list of built-in functions is complete: every function of the WGSL
// built-in function list (beside the type constructors) is known by name and
// has overloads.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "wgsl/builtins/builtin_call.h"

namespace trovik::wgsl::builtins {
namespace {

TEST(BuiltinCatalog, EveryListedFunctionIsKnown) {
    std::ifstream list(std::string(TROVIK_CORPUS_DIR) + "/../reference/wgsl-builtins.tsv");
    if (!list) GTEST_SKIP() << "the built-in function list is not available";
    std::set<std::string> names;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#' || line.starts_with("name\t")) continue;
        std::string name = line.substr(0, line.find_first_of("\t<"));
        if (line.find("Constructor Built-in Functions") != std::string::npos) continue;
        names.insert(name);
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_TRUE(find_builtin_function(name)) << name;
}

TEST(BuiltinCatalog, EveryFunctionHasOverloads) {
    // With no arguments a call fails for arity (or succeeds), never because
    // the function has no rules.
    for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(BuiltinFunction::BufferLength); ++i) {
        auto f = static_cast<BuiltinFunction>(i);
        TypeArena arena;
        std::vector<TypeHandle> templates;
        if (f == BuiltinFunction::Bitcast || f == BuiltinFunction::BufferView ||
            f == BuiltinFunction::BufferArrayView)
            templates.push_back(arena.scalar(kU32));
        auto r = resolve_builtin_call(arena, f, templates, {}, CallOptions{true});
        if (!r) {
            EXPECT_EQ(r.error().message.find("unsupported"), std::string::npos) << builtin_name(f);
        }
    }
}

}  // namespace
}  // namespace trovik::wgsl::builtins
