// The shared corpus: every valid module parses; every syntax-family invalid
// case fails on its line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "wgsl/line_column.h"
#include "wgsl/parser.h"

namespace trovik::wgsl {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Expected {
    int line = 0;
    std::string family;
};

std::map<std::string, Expected> read_expected() {
    std::map<std::string, Expected> out;
    std::ifstream in(fs::path(TROVIK_CORPUS_DIR) / "invalid" / "expected.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string file, number, family;
        if (std::getline(row, file, '\t') && std::getline(row, number, '\t') && std::getline(row, family, '\t')) {
            out[file] = Expected{std::stoi(number), family};
        }
    }
    return out;
}

// Syntax-family cases that the parser alone cannot reject: the resolver
// reports them.
const std::set<std::string> kCaughtByResolver = {
    "syntax_u32_literal_out_of_range.wgsl",  // 4294967296u: literal value out of range
};

TEST(ParseCorpus, ValidModulesParse) {
    int files = 0;
    for (const char* dir : {"valid", "valid/near-miss"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(TROVIK_CORPUS_DIR) / dir)) {
            if (entry.path().extension() != ".wgsl") continue;
            ++files;
            const std::string source = read_file(entry.path());
            auto tree = parse_syntax(source);
            EXPECT_TRUE(tree.has_value()) << entry.path() << "\n" << (tree ? "" : tree.error().emit_to_string(source));
        }
    }
    EXPECT_GT(files, 0) << "corpus not found at " << TROVIK_CORPUS_DIR;
}

TEST(ParseCorpus, InvalidCasesFailOnTheirLine) {
    const auto expected = read_expected();
    ASSERT_FALSE(expected.empty());
    for (const auto& [file, want] : expected) {
        const std::string source = read_file(fs::path(TROVIK_CORPUS_DIR) / "invalid" / file);
        auto tree = parse_syntax(source);
        if (tree.has_value()) {
            // Only syntax cases must fail here; the rest are for later stages.
            if (want.family == "syntax") {
                EXPECT_TRUE(kCaughtByResolver.count(file)) << file << " parsed but should fail on line " << want.line;
            }
            continue;
        }
        // Whatever the parser rejects, it rejects on the right line.
        EXPECT_FALSE(kCaughtByResolver.count(file)) << file;
        ASSERT_FALSE(tree.error().labels.empty()) << file;
        const LineColumn lc = line_column(source, tree.error().labels[0].span.start);
        EXPECT_EQ(static_cast<int>(lc.line), want.line) << file << "\n" << tree.error().emit_to_string(source);
    }
}

}  // namespace
}  // namespace trovik::wgsl
