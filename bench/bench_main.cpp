// The entry point of every benchmark executable. The allocator is set up as
// the server sets it up, so that the front end is measured as it runs in
// the server process.

#include <benchmark/benchmark.h>

#include "platform/platform.h"

int main(int argc, char** argv) {
    trovik::platform::tune_allocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
