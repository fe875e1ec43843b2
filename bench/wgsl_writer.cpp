// Writer throughput: each valid corpus module written from its parsed and
// validated form, and one large text (the corpus repeated) written from its
// syntax tree. Bytes are those of the input text.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wgsl/front_end.h"
#include "wgsl/parser.h"
#include "wgsl/writer/syntax_writer.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> valid_files() {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TROVIK_CORPUS_DIR) / "valid")) {
        if (entry.path().extension() != ".wgsl") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        out.push_back(ss.str());
    }
    return out;
}

void BM_WriteEachCorpusModule(benchmark::State& state) {
    struct Compiled {
        trovik::wgsl::Module module;
        trovik::wgsl::ModuleInfo info;
    };
    std::vector<Compiled> modules;
    std::size_t bytes = 0;
    for (const std::string& file : valid_files()) {
        auto module = trovik::wgsl::parse(file);
        if (!module) continue;
        auto info = trovik::wgsl::validate(*module);
        if (!info) continue;
        bytes += file.size();
        modules.push_back({std::move(*module), std::move(*info)});
    }
    for (auto _ : state) {
        for (const Compiled& c : modules) {
            auto text = trovik::wgsl::write_wgsl(c.module, c.info);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteEachCorpusModule);

// The valid corpus `copies` times over as one text, directive lines dropped
// (directives must come first). Names repeat, which the writer does not mind.
std::string large_input(int copies) {
    const auto files = valid_files();
    std::string out;
    for (int i = 0; i < copies; ++i) {
        for (const std::string& file : files) {
            std::istringstream lines(file);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.starts_with("enable ") || line.starts_with("requires ") ||
                    line.starts_with("diagnostic(") || line.starts_with("diagnostic (")) {
                    continue;
                }
                out += line;
                out += '\n';
            }
        }
    }
    return out;
}

void BM_WriteLargeInput(benchmark::State& state) {
    const std::string source = large_input(16);
    auto tree = trovik::wgsl::parse_syntax(source);
    if (!tree) {
        state.SkipWithError("large input failed to parse");
        return;
    }
    for (auto _ : state) {
        std::string text = trovik::wgsl::writer::SyntaxWriter(*tree).write_module();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["input_MB"] = static_cast<double>(source.size()) / 1e6;
}
BENCHMARK(BM_WriteLargeInput)->Unit(benchmark::kMillisecond);

}  // namespace
