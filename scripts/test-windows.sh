#!/usr/bin/env bash
# Cross-builds trovik for 64-bit Windows and runs its test suites under Wine,
# in a fresh Wine prefix that is removed afterwards. Installs missing Debian
# packages first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" windows

build="$root/build/windows"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX="$(mktemp -d /tmp/trovik-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
# A persistent server, warmed up with stdio detached, so that ctest does not
# wait on the pipes that Wine's background services inherit.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

# Release: g++ 12 fails to link C++23 -O0 static executables.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTROVIK_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
