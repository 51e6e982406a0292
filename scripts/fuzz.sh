#!/usr/bin/env bash
# Builds the two fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each
# for a bounded time on the seed corpus the build makes. A crash, a leak or a broken
# invariant stops the run with a failure. Prints the coverage (edges) each one reached.
#   scripts/fuzz.sh [SECONDS per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
# libclang-rt-14-dev holds the libFuzzer and sanitizer runtimes of Debian 12's clang.
scripts/deps.sh clang libclang-rt-14-dev
BUILD=build-fuzz
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTROVA_FUZZ=ON -DKESTROVA_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" --target fuzz_decoder fuzz_sharedMemory

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
run() {
  local name=$1 seeds=$2; shift 2
  local work="$BUILD/fuzz-work/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  # New inputs go to the work corpus; the seeds stay as the build made them.
  "$BUILD/tests/telemetry/$name" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds" >"$work/log" 2>&1 || {
    tail -60 "$work/log"
    echo "FUZZ FAILURE in $name (inputs in $work/artifacts)"
    return 1
  }
  local cov
  cov=$(grep -Eo 'cov: [0-9]+' "$work/log" | tail -1 | grep -Eo '[0-9]+')
  echo "$name: $(grep -Eo '^#[0-9]+' "$work/log" | tail -1 | tr -d '#') runs in ${SECONDS_EACH} s, $cov edges reached, $(ls "$work/corpus" | wc -l) new corpus inputs"
}
run fuzz_decoder "$BUILD/fuzz-seeds/decoder"
run fuzz_sharedMemory "$BUILD/fuzz-seeds/sharedMemory" -dict="$BUILD/fuzz-seeds-dict/sharedMemory.dict"
