#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs one for a given time:
#   scripts/fuzz.sh layout|recents|world <seconds>
# Findings land in build-fuzz/findings/<target>/; the seed corpus is fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh layout|recents|world <seconds>}"
seconds="${2:?usage: scripts/fuzz.sh layout|recents|world <seconds>}"
case "$target" in layout|recents|world) ;; *) echo "unknown fuzz target: $target" >&2; exit 2 ;; esac

if ! command -v clang++ > /dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

build=build-fuzz
TOVALI_BUILD_DIR="$build" TOVALI_CMAKE_OPTIONS="-DCMAKE_CXX_COMPILER=clang++ -DTOVALI_BUILD_FUZZERS=ON" \
    scripts/build.sh "fuzz_$target"

# The run grows its own copy of the corpus; the seeds in the repository stay as they are.
corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$target"
