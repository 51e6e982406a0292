#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. --sanitize builds and runs them
# under AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer in a build
# folder of its own.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
BUILD=build
ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  BUILD=build-sanitize
  ARGS=(-DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON -DKESTROVA_BENCH=OFF)
  # Leaks fail the run too; a suppression, if one is ever needed, goes in
  # tests/lsan.supp with the third-party library it names and why.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  if [ -f tests/lsan.supp ]; then export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"; fi
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$BUILD" -G Ninja "${ARGS[@]}" >/dev/null
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 600
