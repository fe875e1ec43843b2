#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly from its
# seed corpus. Any crash, hang, leak or out-of-memory fails the script; the
# input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" fuzz

build="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTROVIK_FUZZ=ON -DTROVIK_TESTS=OFF -DTROVIK_BENCH=OFF
targets=(preprocess_text evaluate_condition parse_config lsp_messages wgsl_front_end editor_features)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

seconds="${FUZZ_SECONDS:-20}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  echo "fuzzing $target for ${seconds}s"
  # A scratch corpus, so the committed seeds stay as they are.
  work="$build/corpus/$target"
  mkdir -p "$work"
  log="$build/artifacts/$target.log"
  if ! "$build/fuzz/fuzz_$target" "$work" "$root/fuzz/seeds/$target" -dict="$root/fuzz/wgsl.dict" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz target $target failed; log: $log" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
