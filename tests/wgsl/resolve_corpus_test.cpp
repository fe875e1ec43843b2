// The shared corpus through parse (lexing, parsing and resolution): valid
// shaders resolve; invalid ones that fail here fail on their expected line;
// the name, type and constant cases must all fail here.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "resolve_test_support.h"

namespace trovik::wgsl {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = TROVIK_CORPUS_DIR;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Invalid cases of the families resolved here whose rule the resolver does
// not check; the validator reports them.
const std::set<std::string> kLeftForValidation = {};

TEST(ResolveCorpus, ValidShadersResolve) {
    std::size_t count = 0;
    for (const fs::path& dir : {kCorpus / "valid", kCorpus / "valid" / "near-miss"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".wgsl") continue;
            ++count;
            std::string message;
            auto line = testing::error_line(read_file(entry.path()), &message);
            EXPECT_EQ(line, std::nullopt) << entry.path().filename() << ": " << message;
        }
    }
    EXPECT_GT(count, 0u) << "no corpus found under " << kCorpus;
}

TEST(ResolveCorpus, InvalidShadersFailOnTheirLine) {
    std::ifstream tsv(kCorpus / "invalid" / "expected.tsv");
    ASSERT_TRUE(tsv) << "no expected.tsv under " << kCorpus;
    std::string row;
    std::getline(tsv, row);  // header
    while (std::getline(tsv, row)) {
        std::istringstream fields(row);
        std::string file, line_text, family;
        std::getline(fields, file, '\t');
        std::getline(fields, line_text, '\t');
        std::getline(fields, family, '\t');
        std::string message;
        auto line = testing::error_line(read_file(kCorpus / "invalid" / file), &message);
        bool must_fail = (family == "names" || family == "types" || family == "const" || family == "syntax") &&
                         !kLeftForValidation.contains(file);
        if (must_fail) {
            EXPECT_TRUE(line.has_value()) << file << " resolves without error";
        }
        if (line) {
            EXPECT_EQ(*line, static_cast<std::uint32_t>(std::stoul(line_text))) << file << ": " << message;
        }
    }
}

}  // namespace
}  // namespace trovik::wgsl
