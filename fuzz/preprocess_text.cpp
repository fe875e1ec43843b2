// Fuzzes a whole preprocessor run: the fuzzer's bytes are the root text,
// run with a few configured defines against a temporary folder of include
// files (a chain, a once-only file, a three-file cycle, a package).

#include <cstddef>
#include <cstdint>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "preprocess/preprocess.h"

namespace {

namespace fs = std::filesystem;
using trovik::preprocess::PreprocessOptions;

// Parent folders are created first so the files under "sub" and "pkg" can be written; binary mode
// keeps the bytes exactly as given, including the invalid UTF-8 in bad.wgsl.
void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Built once per process through the static at the start of each run; the folder name carries a
// random number and the destructor removes the whole tree.
struct Fixture {
    fs::path root;
    fs::path root_file;
    PreprocessOptions options;

    Fixture() {
        std::error_code error;
        root = fs::temp_directory_path(error) / ("trovik-fuzz-preprocess-" + std::to_string(std::random_device{}()));
        write_file(root / "a.wgsl", "#include \"b.wgsl\"\nfn a() -> i32 { return B; }\n");
        write_file(root / "b.wgsl", "#define B 2\n#ifdef FEATURE\nconst b = FEATURE;\n#endif\n");
        write_file(root / "once.wgsl", "#pragma once\nconst once = 1;\n");
        // c1, c2 and c3 include each other in a ring, and self.wgsl includes itself, so both kinds
        // of circular include are reachable from the root text.
        write_file(root / "c1.wgsl", "#include \"c2.wgsl\"\n");
        write_file(root / "c2.wgsl", "#include \"c3.wgsl\"\n");
        write_file(root / "c3.wgsl", "#include \"c1.wgsl\"\n");
        write_file(root / "self.wgsl", "#include \"self.wgsl\"\n");
        write_file(root / "sub" / "d.wgsl", "#include \"../once.wgsl\"\n#define D(x) (x + 1)\n");
        write_file(root / "pkg" / "lib.wgsl", "#include \"inner.wgsl\"\nfn lib() {}\n");
        write_file(root / "pkg" / "inner.wgsl", "#if LEVEL > 1\nconst inner = LEVEL;\n#endif\n");
        write_file(root / "bad.wgsl", "\xff\xfe not utf-8\n");
        root_file = root / "root.wgsl";
        options.defines = {{"FEATURE", "1"}, {"LEVEL", "2"}, {"NAME", "value"}, {"EMPTY", ""}};
        // Besides "pkg", a package with an empty name maps to the "sub" folder.
        options.packages = {{"pkg", root / "pkg"}, {"", root / "sub"}};
    }
    ~Fixture() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = trovik::preprocess::preprocess_text(text, fixture.root_file.string(), fixture.options);
    // A failing run is an accepted outcome; only successful output is checked.
    if (!result) return 0;
    // One origin per output line, each naming a registered file.
    std::size_t lines = 1;
    // Lines are the newline count plus one, so "a\nb" and "a\n" both count 2.
    for (char c : result->text) lines += c == '\n';
    // The only exception allowed is an empty text with no origins at all.
    if (result->line_origins.size() != lines && !(result->text.empty() && result->line_origins.empty()))
        __builtin_trap();
    // Each origin's file index must point into the list of registered files.
    for (const auto& origin : result->line_origins)
        if (origin.file >= result->files.size()) __builtin_trap();
    return 0;
}
