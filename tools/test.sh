#!/usr/bin/env bash
# Sets up, builds and runs every test: the ordinary build first, then every test again under
# AddressSanitizer + UndefinedBehaviorSanitizer (all but the three-minute whole show), and the
# threaded ones under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BUILD:-$root/build}
jobs=$(nproc)

bash "$root/tools/setup.sh" --tests

# stage <folder> <cmake options>... -- <ctest options>...   (the tests run with $test_env)
# Every option is named, whatever an earlier command left in the folder's cache (the play
# command turns the tests off in the same folder), and a stage that finds no test fails.
stage() {
  local folder=$1; shift
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  cmake -S "$root" -B "$folder" -DLUMIVEX_TESTS=ON "${options[@]}" >/dev/null
  cmake --build "$folder" -j"$jobs"
  (cd "$folder" && env "${test_env[@]}" ctest -j"$jobs" --no-tests=error --output-on-failure --timeout 600 "$@")
}

test_env=()
stage "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_BENCH=ON \
  -DLUMIVEX_SANITIZE=OFF -DLUMIVEX_TSAN=OFF --

test_env=(ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1)
stage "$build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_BENCH=OFF \
  -DLUMIVEX_SANITIZE=ON -DLUMIVEX_TSAN=OFF -- -E 'show\.WholeShowPlaysAndEnds'

test_env=("TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
stage "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_BENCH=OFF \
  -DLUMIVEX_SANITIZE=OFF -DLUMIVEX_TSAN=ON -- -L tsan
