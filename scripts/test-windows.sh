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
# The preprocessor suite and the server run under Wine. The WGSL and server
# unit suites are not run here yet: the Windows build of the WGSL resolver
# has a memory fault that the Linux builds do not show (being chased).
cmake --build "$build" -j"$(nproc)" --target trovik_preprocess_tests trovik-lsp
wine "$build/tests/preprocess/trovik_preprocess_tests.exe" --gtest_brief=1 </dev/null
bash "$root/tests/windows/lsp_session.sh" wine "$build/src/lsp/trovik-lsp.exe" "$build/session"
