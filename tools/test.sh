#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the optimised GCC build, then the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer (Clang). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
# Scenario tests mostly wait on child processes, so run a few more tests than there are cores.
test_jobs=$(( jobs < 4 ? 4 : jobs ))

run_preset() {
  local preset=$1
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "== ${preset}: tests"
  ctest --preset "${preset}" -j "${test_jobs}"
}

run_preset dev
# A packager's plain build: Release (-O3), no tests, no benchmarks, warnings as errors.
echo "== release: plain Release build of the game"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELAGOR_BUILD_TESTS=OFF \
  -DPELAGOR_BUILD_BENCH=OFF -DPELAGOR_WERROR=ON >/dev/null
cmake --build build/release -j "${jobs}"
if [ "${PELAGOR_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_preset asan
fi
