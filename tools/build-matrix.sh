#!/usr/bin/env bash
# Configures and builds the game and its libraries the way a packager would (plain `cmake`,
# Ninja), in each ordinary build type with both compilers: GCC and Clang x Release,
# RelWithDebInfo, Debug and MinSizeRel, warnings as errors, all eight side by side.
#
# Tests and benchmarks are off here (the presets build them warning-free in tools/test.sh),
# and only the `pelagor` target is built: the asset pack and the activity jar go through no
# C or C++ compiler, so one build of them (the presets') is enough.
#
#   tools/build-matrix.sh [--quick] [BUILD_ROOT]   (default build/matrix; one folder per combination)
#
# --quick builds the four that find nearly everything the eight do, as tools/test.sh runs it:
# Release with both compilers (the packagers' -O3 and its warnings), GCC Debug (no
# optimisation, assertions on) and Clang MinSizeRel (-Os); the other four (RelWithDebInfo,
# which the dev preset covers with GCC, and the remaining Debug and MinSizeRel) come with the
# full run.
#
# A combination passes when it configures and builds and neither step printed a warning
# (CMake's and the linker's count too). Each one's output is in BUILD_ROOT/<name>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
fi
root=${1:-build/matrix}
mkdir -p "$root"
# "C-compiler C++-compiler build-type"
if [ "$quick" = 1 ]; then
  builds=("gcc g++ Release" "clang clang++ Release" "gcc g++ Debug" "clang clang++ MinSizeRel")
else
  builds=()
  for compiler in "gcc g++" "clang clang++"; do
    for type in Release RelWithDebInfo Debug MinSizeRel; do builds+=("${compiler} ${type}"); done
  done
fi
combinations=${#builds[@]}
# The cores shared out among the builds that run at once, a little over one each, since the
# builds do not all compile at the same moment.
cores=$(nproc)
jobs=$(( (cores + combinations - 1) / combinations + 1 ))

build_one() {
  local cc=$1 cxx=$2 type=$3
  local name="${cc}-${type}" dir="${root}/${cc}-${type}" log="${root}/${cc}-${type}.log"
  local start=$SECONDS status=0
  {
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DPELAGOR_BUILD_TESTS=OFF -DPELAGOR_BUILD_BENCH=OFF -DPELAGOR_WERROR=ON &&
      cmake --build "$dir" --target pelagor -j "$jobs"
  } >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL ${name}: the build failed ($(( SECONDS - start )) s); the end of ${log}:"
    tail -n 30 "$log" | sed 's/^/  /'
    return 1
  fi
  if grep -qi 'warning' "$log"; then
    echo "FAIL ${name}: warnings ($(( SECONDS - start )) s):"
    grep -i 'warning' "$log" | head -n 20 | sed 's/^/  /'
    return 1
  fi
  echo "ok   ${name}: configured and built, no warnings ($(( SECONDS - start )) s)"
}

start=$SECONDS
pids=()
for build in "${builds[@]}"; do
  # shellcheck disable=SC2086 # "gcc g++ Release" is three words on purpose
  build_one $build &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=$(( failed + 1 ))
done
echo "build matrix: $(( combinations - failed )) of ${combinations} combinations warning-free in $(( SECONDS - start )) s"
[ "$failed" -eq 0 ]
