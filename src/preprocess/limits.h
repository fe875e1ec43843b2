#pragma once
// The bounds of one preprocessor run, which keep any source, however
// hostile, within bounded time and memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace trovik::preprocess {

struct PreprocessLimits {
    // Files entered through #include in one run (an include fan-out without
    // "#pragma once" can otherwise ask for 2^30 of them).
    std::size_t max_includes = 65536;
    // Bytes of output text.
    std::size_t max_output_bytes = std::size_t{64} * 1024 * 1024;
    // Bytes by which macro expansion may lengthen one line.
    std::size_t max_line_growth = std::size_t{16} * 1024 * 1024;
};

// A size as the messages show it: "64 MiB" for a whole number of MiB,
// otherwise "N bytes".
std::string size_text(std::uint64_t bytes);

}  // namespace trovik::preprocess
