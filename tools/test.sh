#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the code's format (tools/format.sh --check),
# the optimised GCC build and its tests, the
# recorded window sessions, the same tests in an emptied environment and in random orders, the
# packagers' builds (tools/build-matrix.sh --quick: Release with both compilers, a Debug and a
# MinSizeRel; PELAGOR_FULL_MATRIX=1 builds all eight), then the suite under AddressSanitizer +
# UndefinedBehaviorSanitizer (Clang; PELAGOR_SKIP_SANITIZERS=1 skips it). Safe to run again.
# Every stage scales to the cores this process may use (`nproc`, so `taskset -c 0,1` gives
# two); PELAGOR_SHUFFLE_SEED=N repeats a shuffled order.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
# Compiles go through ccache (set up by tools/setup.sh): a run after another, from any clone
# of any branch, compiles only what changed. Paths under this clone are hashed relative to it
# and the folder is left out of the hash, so two clones share the cache (the debug info then
# names the clone that compiled it first). PELAGOR_CCACHE=0 compiles everything afresh.
if [ "${PELAGOR_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi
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
  local dir seed=${PELAGOR_SHUFFLE_SEED:-$(( RANDOM % 99999 + 1 ))} failed=0 logs shards
  shards=$(( jobs < 2 ? 2 : jobs ))
  dir=$(cd "$1" && pwd)
  logs=$(mktemp -d)
  echo "shuffled with --gtest_random_seed=${seed}, ${shards} shards"
  for binary in "${dir}"/tests/*/*_tests; do
    [ "$(basename "${binary}")" = replay_tests ] && continue  # the replay sessions run once (below)
    local pids=() names=()
    for (( shard = 0; shard < shards; shard++ )); do
      local log="${logs}/$(basename "${binary}").${shard}"
      ( cd "${dir}" && GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard} \
          "${binary}" --gtest_shuffle --gtest_random_seed="${seed}" --gtest_brief=1 ) >"${log}" 2>&1 &
      pids+=($!)
      names+=("${log}")
    done
    for i in "${!pids[@]}"; do
      if ! wait "${pids[$i]}"; then
        failed=1
        echo "FAILED: $(basename "${names[$i]}") of ${shards} shards (seed ${seed}):"
        cat "${names[$i]}"
      fi
    done
  done
  rm -rf "${logs}"
  return "${failed}"
}

# The window sessions that are recorded and replayed (label replay: about a minute of real
# time each, each on an X server of its own with a child environment made from nothing) run once, right after the first optimised pass: not again
# in the passes below, nor under the sanitizers. A session waits for what it needs, so it passes on a busy machine without a retry.
step "format: every C++ source as .clang-format has it"
bash tools/format.sh --check
run_preset dev -LE replay
step "dev: recorded window sessions, replayed headless"
ctest --preset dev -j "${test_jobs}" -L replay

# The suite must pass whatever the caller's environment holds and in any order: one pass with
# nothing of the caller's but PATH, and SDL's dummy drivers and a display that does not exist
# set on top (tests pick their own drivers and display), in random order.
step "dev: tests in an emptied environment with SDL's dummy drivers and no display, in random order"
env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY=:4242 \
  "$(command -v ctest)" --preset dev -j "${test_jobs}" --schedule-random -LE replay
step "dev: every test binary, its tests shuffled"
run_shuffled build/dev

# The packagers' builds: plain CMake, no tests, warnings as errors (GCC Release is the plain
# -O3 build a distribution makes).
if [ "${PELAGOR_FULL_MATRIX:-0}" = 1 ]; then
  step "matrix: every build type with GCC and Clang"
  bash tools/build-matrix.sh
else
  step "matrix: Release with GCC and Clang, GCC Debug, Clang MinSizeRel"
  bash tools/build-matrix.sh --quick
fi

if [ "${PELAGOR_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_preset asan -LE replay
fi
step "all done"
