// The shared corpora through parse and validate: every valid shader is
// accepted; every invalid one fails with its first error on the line the
// corpus expects, apart from the visible lists of cases not yet handled.
// Files of the next-round corpus are named "corpus-next/<file>" in the lists.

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

// root holds the valid and invalid directories; prefix is prepended to file names before they are
// looked up in the lists below.
struct Corpus {
    fs::path root;
    std::string prefix;  // how the lists below name its files
};

// The directories come from build definitions; the first also names the place searched in the "no
// corpus found" message.
const Corpus kCorpora[] = {{TROVIK_CORPUS_DIR, ""}, {TROVIK_CORPUS_NEXT_DIR, "corpus-next/"}};

// Binary mode keeps every byte, carriage returns included, so reported lines match the file; a
// file that cannot be opened yields an empty string.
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

// A parse error stops before validation. Either error reports the line of its first label or span,
// or 0 when it carries none, and validation messages gain a "validation: " prefix.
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

// Valid shaders that still get a false error.
const std::set<std::string> kFalseErrors = {
};

// Missing directories are skipped. A listed file is excused from failing, but passing it is
// reported so the list stays current.
TEST(ValidateCorpus, ValidShadersValidate) {
    std::vector<std::string> failing;
    std::vector<std::string> now_accepted;
    std::size_t files = 0;
    for (const Corpus& corpus : kCorpora) {
        for (const fs::path& dir : {corpus.root / "valid", corpus.root / "valid" / "near-miss"}) {
            if (!fs::is_directory(dir)) continue;
            for (const auto& entry : fs::directory_iterator(dir)) {
                if (entry.path().extension() != ".wgsl") continue;
                ++files;
                const std::string name = corpus.prefix + entry.path().filename().string();
                Outcome o = check(read_file(entry.path()));
                if (kFalseErrors.contains(name)) {
                    if (o.ok) now_accepted.push_back(name);
                    continue;
                }
                if (!o.ok) failing.push_back(name + ":" + std::to_string(o.line) + ": " + o.message);
            }
        }
    }
    // Counts files over both corpora, so this fails only when neither one holds a shader.
    EXPECT_GT(files, 0u) << "no corpus found under " << kCorpora[0].root;
    std::string report;
    for (const std::string& f : failing) report += "  " + f + "\n";
    EXPECT_TRUE(failing.empty()) << "valid shaders rejected:\n" << report;
    std::string fixed;
    for (const std::string& f : now_accepted) fixed += "  " + f + "\n";
    EXPECT_TRUE(now_accepted.empty()) << "accepted now, remove from the list:\n" << fixed;
}

// Each row of expected.tsv after the header gives a file and its line in the first two
// tab-separated fields. A row counts as right only if the shader fails on exactly that line;
// std::stoul throws if the line field is not a number.
TEST(ValidateCorpus, InvalidShadersFailOnTheirLine) {
    std::vector<std::string> wrong;
    std::vector<std::string> now_handled;
    std::size_t correct = 0;
    for (const Corpus& corpus : kCorpora) {
        std::ifstream tsv(corpus.root / "invalid" / "expected.tsv");
        ASSERT_TRUE(tsv) << "no expected.tsv under " << corpus.root;
        std::string row;
        std::getline(tsv, row);  // header
        while (std::getline(tsv, row)) {
            std::istringstream fields(row);
            std::string file, line_text;
            std::getline(fields, file, '\t');
            std::getline(fields, line_text, '\t');
            const std::string name = corpus.prefix + file;
            Outcome o = check(read_file(corpus.root / "invalid" / file));
            bool right = !o.ok && o.line == static_cast<std::uint32_t>(std::stoul(line_text));
            // Counted before the list check, so the printed total includes listed files that now
            // pass.
            if (right) ++correct;
            if (kNotYetHandled.contains(name)) {
                if (right) now_handled.push_back(name);
                continue;
            }
            if (!right)
                wrong.push_back(name + " (expected line " + line_text + "): " +
                                (o.ok ? std::string("accepted") : "line " + std::to_string(o.line) + ": " + o.message));
        }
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
