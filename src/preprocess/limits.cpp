/*
 * Formats byte counts for the limit messages.
 */
#include "preprocess/limits.h"

#include <fmt/format.h>

namespace trovik::preprocess {

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    // A nonzero whole number of MiB prints as MiB, so 2097152 gives "2 MiB"; zero prints as "0
    // bytes".
    if (bytes != 0 && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
    return fmt::format("{} bytes", bytes);
}

}  // namespace trovik::preprocess
