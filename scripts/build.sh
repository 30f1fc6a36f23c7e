#!/usr/bin/env bash
# Configures and builds into build/ (the executable ends up at build/tovali): everything,
# or only the targets named as arguments. TOVALI_BUILD_DIR names another build folder,
# TOVALI_CMAKE_OPTIONS adds configure options (sanitizers, fuzzers).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TOVALI_BUILD_DIR:-build}"
read -r -a options <<< "${TOVALI_CMAKE_OPTIONS:-}"
# ccache, when the machine has it, makes rebuilds and extra build folders cheap.
if command -v ccache > /dev/null; then
    export CCACHE_BASEDIR="$PWD"
    # Other checkouts of the project share the cache: the folder is left out of the key.
    export CCACHE_NOHASHDIR=1
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" > /dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
