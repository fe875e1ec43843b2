#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and runs
# the whole test suite. Installs missing Debian packages first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" node

build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTROVIK_SANITIZE=ON -DTROVIK_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Packages of the Node.js LSP client test, exactly as locked.
if command -v npm >/dev/null; then
  (cd "$root/tests/lsp/client" && npm ci --no-audit --no-fund --silent)
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The 64-bit Windows build, tested under Wine.
bash "$root/scripts/test-windows.sh"
bash "$root/scripts/fuzz-smoke.sh"
