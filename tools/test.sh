#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the optimised GCC build and its tests, the
# same tests in other environments and orders, a plain Release build and every build type with
# both compilers (tools/build-matrix.sh), then the suite under AddressSanitizer +
# UndefinedBehaviorSanitizer (Clang). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
# Scenario tests mostly wait on child processes, so run a few more tests than there are cores.
test_jobs=$(( jobs < 4 ? 4 : jobs ))
started=$SECONDS

step() { echo "== $* ($(( SECONDS - started )) s)"; }

run_preset() {
  local preset=$1
  shift
  step "${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  step "${preset}: tests"
  ctest --preset "${preset}" -j "${test_jobs}" "$@"
}

# Every test binary of build dir $1 once more, its tests in a random order within each
# process. A test that leans on what an earlier one in the same process left behind (the
# environment, a singleton, SDL's state) fails here. Each binary is split into shards that
# run side by side, one binary at a time, so timing-sensitive tests get the cores they get in
# ctest.
run_shuffled() {
  local dir seed=$(( RANDOM % 99999 + 1 )) failed=0 logs
  dir=$(cd "$1" && pwd)
  logs=$(mktemp -d)
  echo "shuffled with --gtest_random_seed=${seed}"
  for binary in "${dir}"/tests/*/*_tests; do
    [ "$(basename "${binary}")" = replay_tests ] && continue  # the replay sessions run once (below)
    local pids=() names=()
    for (( shard = 0; shard < jobs; shard++ )); do
      local log="${logs}/$(basename "${binary}").${shard}"
      ( cd "${dir}" && GTEST_TOTAL_SHARDS=${jobs} GTEST_SHARD_INDEX=${shard} \
          "${binary}" --gtest_shuffle --gtest_random_seed="${seed}" --gtest_brief=1 ) >"${log}" 2>&1 &
      pids+=($!)
      names+=("${log}")
    done
    for i in "${!pids[@]}"; do
      if ! wait "${pids[$i]}"; then
        failed=1
        echo "FAILED: $(basename "${names[$i]}") of ${jobs} shards (seed ${seed}):"
        cat "${names[$i]}"
      fi
    done
  done
  rm -rf "${logs}"
  return "${failed}"
}

# The window sessions that are recorded and replayed (label replay: minutes of wall time each,
# all at once, each on an X server of its own with a child environment made from nothing)
# run once, right after the first optimised pass: not again in the passes below, nor under the
# sanitizers.
run_preset dev -LE replay
# A real-time window session is at the mercy of the machine (X server, window manager, sound
# device start-up), so one that fails gets one more try; a second failure fails CI.
step "dev: recorded window sessions, replayed headless"
ctest --preset dev -j "${test_jobs}" -L replay --repeat until-pass:2

# The suite must pass whatever the caller's environment holds and in any order.
step "dev: tests in an emptied environment"
env -i PATH=/usr/bin:/bin "$(command -v ctest)" --preset dev -j "${test_jobs}" -LE replay
step "dev: tests with SDL's dummy drivers, a display that does not exist, in random order"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY=:4242 \
  ctest --preset dev -j "$(( test_jobs * 2 ))" --schedule-random -LE replay
step "dev: every test binary, its tests shuffled"
run_shuffled build/dev

# A packager's plain build: Release (-O3), no tests, no benchmarks, warnings as errors.
step "release: plain Release build of the game"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELAGOR_BUILD_TESTS=OFF \
  -DPELAGOR_BUILD_BENCH=OFF -DPELAGOR_WERROR=ON >/dev/null
cmake --build build/release -j "${jobs}"
step "matrix: every build type with GCC and Clang"
bash tools/build-matrix.sh

if [ "${PELAGOR_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_preset asan -LE replay
fi
step "all done"
