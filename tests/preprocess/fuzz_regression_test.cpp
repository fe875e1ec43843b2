// Inputs found while fuzzing the preprocessor, and the limits a run must hold
// on hostile input.

#include <gtest/gtest.h>

#include <variant>

#include "preprocess/preprocess.h"
#include "run_fixture.h"

namespace trovik::preprocess {
namespace {

using testing_support::SourceTree;

TEST(PreprocessFuzzRegression, IncludeCycleThroughThreeFilesIsReportedOnce) {
    SourceTree tree;
    tree.write("c1.wgsl", "one\n#include \"c2.wgsl\"\n");
    tree.write("c2.wgsl", "two\n#include \"sub/c3.wgsl\"\n");
    tree.write("sub/c3.wgsl", "three\n#include \"../c1.wgsl\"\n");
    for (const char* root : {"c1.wgsl", "c2.wgsl", "sub/c3.wgsl"}) {
        auto result = preprocess_file(tree.root() / root, {});
        ASSERT_FALSE(result.has_value()) << root;
        const auto* cycle = std::get_if<CircularIncludeError>(&result.error());
        ASSERT_NE(cycle, nullptr) << root;
        EXPECT_EQ(cycle->path, std::filesystem::canonical(tree.root() / root));
    }
    // Through a root text held in memory the cycle closes at c1.wgsl.
    auto result = preprocess_text("#include \"c1.wgsl\"", (tree.root() / "doc.wgsl").string(), {});
    ASSERT_FALSE(result.has_value());
    const auto* cycle = std::get_if<CircularIncludeError>(&result.error());
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->path, std::filesystem::canonical(tree.root() / "c1.wgsl"));
}

}  // namespace
}  // namespace trovik::preprocess
