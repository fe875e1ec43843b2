// Throughput of parse + resolve over the valid corpus shaders.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wgsl/front_end.h"

namespace {

std::vector<std::string> corpus_sources() {
    std::vector<std::string> out;
    namespace fs = std::filesystem;
    const fs::path root = TROVIK_CORPUS_DIR;
    for (const fs::path& dir : {root / "valid", root / "valid" / "near-miss"}) {
        // With an error_code, a missing folder yields an empty iteration instead of an exception,
        // so the benchmark runs over whichever folders exist.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".wgsl") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            out.push_back(ss.str());
        }
    }
    return out;
}

void BM_ParseAndResolveCorpus(benchmark::State& state) {
    // Static, so the files are read once per process and shared by every run of this benchmark.
    static const std::vector<std::string> sources = corpus_sources();
    std::size_t bytes = 0;
    for (const std::string& s : sources) bytes += s.size();
    std::size_t failures = 0;
    for (auto _ : state) {
        for (const std::string& s : sources) {
            auto module = trovik::wgsl::parse(s);
            // Failures accumulate over all iterations.
            if (!module) ++failures;
            benchmark::DoNotOptimize(module);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(sources.size());
    // Dividing by iterations gives the failures in one pass over the corpus; for example, 2
    // failing files over 5 iterations count 10 and report 2.
    state.counters["failures"] = static_cast<double>(failures) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseAndResolveCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
