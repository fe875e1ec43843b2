// Fuzzes the trovik.json reader and the package map made from what it reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preprocess/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = trovik::preprocess::parse_config(text);
    if (!config) {
        if (config.error().message.empty()) __builtin_trap();
        return 0;
    }
    // Parsing is deterministic.
    auto again = trovik::preprocess::parse_config(text);
    if (!again || !(*again == *config)) __builtin_trap();
    auto packages = trovik::preprocess::resolve_packages(config->packages, "/workspace/root");
    (void)packages;
    return 0;
}
