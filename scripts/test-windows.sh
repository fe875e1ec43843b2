#!/usr/bin/env bash
# Cross-builds trovik for 64-bit Windows in a clean build directory and runs
# every test suite under Wine (preprocessor, WGSL and server suites with the
# corpus tests and the server process tests), then one scripted LSP session.
# Runs in a fresh Wine prefix that is removed afterwards. Installs missing
# Debian packages first. Any failure under Wine fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" windows

build="$root/build/windows"
# Never reuse objects of an earlier Windows build.
rm -rf "$build"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX="$(mktemp -d /tmp/trovik-wine.XXXXXX)"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
# A persistent server, warmed up with stdio detached, so that ctest (and the
# test discovery at build time) does not wait on the pipes that Wine's
# background services inherit.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Release: g++ 12 fails to link C++23 -O0 static executables.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTROVIK_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" -j"$(nproc)"
# ctest runs every test binary through Wine (the toolchain's emulator). A
# test that fails is run once more: starting hundreds of Wine processes on a
# busy machine now and then loses one before the test runs (an empty output);
# a test that fails twice fails the run.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --repeat until-pass:2
bash "$root/tests/windows/lsp_session.sh" wine "$build/src/lsp/trovik-lsp.exe" "$build/session"
