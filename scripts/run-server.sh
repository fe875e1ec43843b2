#!/usr/bin/env bash
# Builds trovik (release) and starts the language server on stdin/stdout.
# Installs missing Debian packages first. Build output goes to stderr so that
# stdout carries nothing but the protocol.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
{
  "$root/scripts/install-deps.sh"
  build="$root/build/release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTROVIK_TESTS=OFF -DTROVIK_BENCH=OFF
  cmake --build "$build" -j"$(nproc)"
} 1>&2
server="$root/build/release/src/lsp/trovik-lsp"
if [ ! -x "$server" ]; then
  echo "trovik: the libraries are built; the server (trovik-lsp) is not built yet" >&2
  exit 1
fi
exec "$server"
