#!/usr/bin/env bash
# Sets up, builds and runs every test: the ordinary build first, then every test again under
# AddressSanitizer + UndefinedBehaviorSanitizer (all but the three-minute whole show), and the
# threaded ones under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVEX_BUILD:-$root/build}
jobs=$(nproc)

bash "$root/tools/setup.sh" --tests

# Every option is named, whatever an earlier command left in a folder's cache (the play command
# turns the tests off in the same folder), and a stage that finds no test fails.
build_in() {
  cmake -S "$root" -B "$1" -DLUMIVEX_TESTS=ON "${@:2}" >/dev/null
  cmake --build "$1" -j"$jobs"
}
tests_in() {
  ctest --test-dir "$1" -j"$jobs" --no-tests=error --output-on-failure --timeout 600 "${@:2}"
}

build_in "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_BENCH=ON -DLUMIVEX_SANITIZE=OFF -DLUMIVEX_TSAN=OFF
tests_in "$build"

build_in "$build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_BENCH=OFF -DLUMIVEX_SANITIZE=ON -DLUMIVEX_TSAN=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  tests_in "$build-asan" -E 'show\.WholeShowPlaysAndEnds'

build_in "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_BENCH=OFF -DLUMIVEX_SANITIZE=OFF -DLUMIVEX_TSAN=ON
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" tests_in "$build-tsan" -L tsan
