#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the optimised GCC build, then the same
# suite under AddressSanitizer + UndefinedBehaviorSanitizer (Clang). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "== ${preset}: tests"
  ctest --preset "${preset}" -j "${jobs}"
}

run_preset dev
if [ "${PELAGOR_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_preset asan
fi
