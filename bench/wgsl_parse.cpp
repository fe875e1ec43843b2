// Lex + parse throughput on the shared corpus, and the syntax tree's memory
// relative to the source size.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wgsl/parser.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpus_files() {
    std::vector<std::string> out;
    for (const char* dir : {"valid", "valid/near-miss"}) {
        // TROVIK_CORPUS_DIR is a compile-time path; only entries ending in .wgsl are read.
        for (const auto& entry : fs::directory_iterator(fs::path(TROVIK_CORPUS_DIR) / dir)) {
            if (entry.path().extension() != ".wgsl") continue;
            // Binary mode reads the bytes as stored, so line endings are not translated and the
            // byte totals match the files.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            out.push_back(ss.str());
        }
    }
    return out;
}

// All valid modules in one text, directive lines dropped (directives must
// precede declarations). Names repeat, which the parser does not mind.
std::string concatenated_corpus(int copies) {
    std::string out;
    for (int i = 0; i < copies; ++i) {
        // The corpus is read from disk again for each copy, all before any timing starts.
        for (const std::string& file : corpus_files()) {
            std::istringstream lines(file);
            std::string line;
            // getline strips the newline and the loop appends '\n' itself. A file whose last line
            // has no newline still ends that line before the next file begins.
            while (std::getline(lines, line)) {
                // rfind(prefix, 0) can only match at position 0, so this tests whether the line
                // starts with the prefix. An indented directive line is kept.
                if (line.rfind("enable ", 0) == 0 || line.rfind("requires ", 0) == 0 ||
                    line.rfind("diagnostic(", 0) == 0 || line.rfind("diagnostic (", 0) == 0) {
                    continue;
                }
                out += line;
                out += '\n';
            }
        }
    }
    return out;
}

// What a list fills: room reserved past it is never touched.
template <class T>
std::size_t bytes_of(const std::vector<T>& v) {
    // Uses size, not capacity; for example, 10 elements of 16 bytes in a vector with capacity 16
    // count as 160 bytes.
    return v.size() * sizeof(T);
}

std::size_t tree_bytes(const trovik::wgsl::SyntaxTree& t) {
    // Adds the tree object, the capacity of its source buffer and each of its lists. Some lists
    // report their own capacity_bytes, while plain vectors are counted through bytes_of.
    return sizeof(t) + t.source->capacity() + bytes_of(t.directives) + t.decls.capacity_bytes() + bytes_of(t.comments) +
           t.expressions.capacity_bytes() + t.statements.capacity_bytes() + t.templated_idents.capacity_bytes() + bytes_of(t.expr_lists) +
           bytes_of(t.stmt_lists) + bytes_of(t.attributes) + bytes_of(t.ident_lists) + t.params.capacity_bytes() +
           bytes_of(t.members) + bytes_of(t.switch_clauses) + bytes_of(t.case_selectors);
}

void BM_ParseEachCorpusFile(benchmark::State& state) {
    const auto files = corpus_files();
    std::size_t bytes = 0;
    for (const auto& f : files) bytes += f.size();
    for (auto _ : state) {
        for (const auto& f : files) {
            auto tree = trovik::wgsl::parse_syntax(f);
            // The error is recorded, but parsing continues through the remaining files and
            // iterations.
            if (!tree) state.SkipWithError("corpus file failed to parse");
            benchmark::DoNotOptimize(tree);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseEachCorpusFile);

void BM_ParseLargeInput(benchmark::State& state) {
    const std::string source = concatenated_corpus(static_cast<int>(state.range(0)));
    std::size_t memory = 0;
    for (auto _ : state) {
        auto tree = trovik::wgsl::parse_syntax(source);
        if (!tree) {
            state.SkipWithError("large input failed to parse");
            break;
        }
        // Only the last iteration's tree is kept. Every iteration parses the same source, so any
        // iteration would give the same figure.
        memory = tree_bytes(*tree);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["source_MB"] = static_cast<double>(source.size()) / 1e6;
    // Tree memory (source copy included) per source byte.
    state.counters["tree_bytes_per_source_byte"] = static_cast<double>(memory) / static_cast<double>(source.size());
}
// Arg 1 parses one copy of the corpus and Arg 20 parses twenty copies.
BENCHMARK(BM_ParseLargeInput)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
