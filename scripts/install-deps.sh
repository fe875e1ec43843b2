#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Safe to run again. Pass "windows" to also install the mingw-w64 cross
# compiler and Wine, "fuzz" for clang's fuzzer runtime, "node" for Node.js.
set -euo pipefail

want=(cmake ninja-build g++ nlohmann-json3-dev libspdlog-dev libfmt-dev googletest libgtest-dev libbenchmark-dev)
for extra in "$@"; do
  case "$extra" in
    windows) want+=(g++-mingw-w64-x86-64-posix wine64 wine) ;;
    fuzz) want+=(clang-14 libclang-rt-14-dev) ;;
    node) want+=(nodejs) ;;
  esac
done

missing=()
for pkg in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    # nodejs may come from another repository under the same name; a working binary is enough.
    if [ "$pkg" = nodejs ] && command -v node >/dev/null && command -v npm >/dev/null; then continue; fi
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
