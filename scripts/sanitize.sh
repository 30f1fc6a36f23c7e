#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs the
# whole test suite there; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/test-setup.sh
export TOVALI_BUILD_DIR=build-asan
TOVALI_CMAKE_OPTIONS="-DTOVALI_SANITIZE=ON -DTOVALI_BUILD_BENCHMARKS=OFF" scripts/build.sh
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
# Leaks inside system libraries the app loads (the session bus client) are theirs to fix.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$TOVALI_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
