// Fuzzes the WGSL front end: parse (with resolution), validate, and for a
// module that validates, write it back and check that the written text
// parses and validates again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "wgsl/front_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    auto module = trovik::wgsl::parse(source);
    if (!module) {
        // The server renders the report to find the error's line.
        const std::string report = module.error().emit_to_string(source);
        if (report.empty()) __builtin_trap();
        return 0;
    }
    auto info = trovik::wgsl::validate(*module);
    if (!info) return 0;
    auto written = trovik::wgsl::write_wgsl(*module, *info);
    if (!written) return 0;
    auto reparsed = trovik::wgsl::parse(*written);
    if (!reparsed) {
        std::fprintf(stderr, "written text does not parse:\n%s\n", written->c_str());
        __builtin_trap();
    }
    auto revalidated = trovik::wgsl::validate(*reparsed);
    if (!revalidated) {
        std::fprintf(stderr, "written text does not validate: %s\n%s\n", revalidated.error().message.c_str(),
                     written->c_str());
        __builtin_trap();
    }
    return 0;
}
