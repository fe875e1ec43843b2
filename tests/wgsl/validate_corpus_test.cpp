// The shared corpus through parse and validate: every valid shader is
// accepted; every invalid one fails with its first error on the line the
// corpus expects, apart from the visible list of cases not yet handled.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "wgsl/front_end.h"
#include "wgsl/line_column.h"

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

struct Outcome {
    bool ok = true;
    std::uint32_t line = 0;
    std::string message;
};

Outcome check(const std::string& source) {
    auto module = parse(source);
    if (!module) {
        const auto& e = module.error();
        return {false, e.labels.empty() ? 0 : line_column(source, e.labels.front().span.start).line, e.message};
    }
    auto info = validate(*module);
    if (!info) {
        const auto& e = info.error();
        return {false, e.spans.empty() ? 0 : line_column(source, e.spans.front().span.start).line,
                "validation: " + e.message};
    }
    return {};
}

// Invalid cases whose rule is not checked yet.
const std::set<std::string> kNotYetHandled = {
};

TEST(ValidateCorpus, ValidShadersValidate) {
    std::vector<std::string> failing;
    for (const fs::path& dir : {kCorpus / "valid", kCorpus / "valid" / "near-miss"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".wgsl") continue;
            Outcome o = check(read_file(entry.path()));
            if (!o.ok)
                failing.push_back(entry.path().filename().string() + ":" + std::to_string(o.line) + ": " + o.message);
        }
    }
    std::string report;
    for (const std::string& f : failing) report += "  " + f + "\n";
    EXPECT_TRUE(failing.empty()) << "valid shaders rejected:\n" << report;
}

TEST(ValidateCorpus, InvalidShadersFailOnTheirLine) {
    std::ifstream tsv(kCorpus / "invalid" / "expected.tsv");
    ASSERT_TRUE(tsv) << "no expected.tsv under " << kCorpus;
    std::string row;
    std::getline(tsv, row);  // header
    std::vector<std::string> wrong;
    std::vector<std::string> now_handled;
    std::size_t correct = 0;
    while (std::getline(tsv, row)) {
        std::istringstream fields(row);
        std::string file, line_text;
        std::getline(fields, file, '\t');
        std::getline(fields, line_text, '\t');
        Outcome o = check(read_file(kCorpus / "invalid" / file));
        bool right = !o.ok && o.line == static_cast<std::uint32_t>(std::stoul(line_text));
        if (right) ++correct;
        if (kNotYetHandled.contains(file)) {
            if (right) now_handled.push_back(file);
            continue;
        }
        if (!right)
            wrong.push_back(file + " (expected line " + line_text + "): " +
                            (o.ok ? std::string("accepted") : "line " + std::to_string(o.line) + ": " + o.message));
    }
    std::string report;
    for (const std::string& f : wrong) report += "  " + f + "\n";
    EXPECT_TRUE(wrong.empty()) << "invalid shaders not rejected on their line:\n" << report;
    std::string fixed;
    for (const std::string& f : now_handled) fixed += "  " + f + "\n";
    EXPECT_TRUE(now_handled.empty()) << "handled now, remove from the list:\n" << fixed;
    std::cout << "[ corpus ] invalid shaders failing on their line: " << correct << "\n";
}

}  // namespace
}  // namespace trovik::wgsl
