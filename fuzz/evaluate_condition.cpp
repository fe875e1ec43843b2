// Fuzzes the #if / #elif expression evaluator: any text gives true, false or
// a message, never a crash or a deep recursion.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preprocess/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trovik::preprocess::DefineMap;
    static const DefineMap defines = {
        {"ONE", "1"}, {"ZERO", "0"}, {"EMPTY", ""}, {"BIG", "9223372036854775807"},
        {"HEX", "0x10"}, {"WORD", "hello"}, {"NEG", "-1"}, {"SELF", "SELF"},
    };
    const std::string_view expression(reinterpret_cast<const char*>(data), size);
    auto result = trovik::preprocess::evaluate_condition(expression, defines);
    if (!result && result.error().empty()) __builtin_trap();  // every failure has a message
    return 0;
}
