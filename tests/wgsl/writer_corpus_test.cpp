// The writer over every valid shader of the shared corpus: the written text
// is stable under a second write, compiles to the same module and keeps
// every comment of the input in order.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace trovik::wgsl {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TROVIK_CORPUS_DIR) / "valid")) {
        if (entry.path().extension() == ".wgsl") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(WriterCorpus, WrittenTextIsStableEquivalentAndKeepsComments) {
    const auto files = corpus_files();
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string source = read_file(path);
        const std::string once = testing::format_source(source);
        ASSERT_FALSE(once.starts_with("error: ")) << once;
        EXPECT_EQ(testing::format_source(once), once);

        auto before = parse(source);
        auto after = parse(once);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(testing::module_summary(*after), testing::module_summary(*before));

        std::size_t from = 0;
        for (const std::string& comment : testing::comment_texts(source)) {
            const std::size_t at = once.find(comment, from);
            ASSERT_NE(at, std::string::npos) << "comment lost or out of order: " << comment;
            from = at + comment.size();
        }
        EXPECT_EQ(testing::comment_texts(once).size(), testing::comment_texts(source).size());
    }
}

}  // namespace
}  // namespace trovik::wgsl
