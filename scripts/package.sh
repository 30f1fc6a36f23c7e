#!/usr/bin/env bash
# Installs what is needed, builds Tovali without its tests into build-package/, makes the
# Debian package there and copies it into the project folder, where
# `sudo apt install ./tovali_<version>_<architecture>.deb` installs it. Prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
build="${TOVALI_PACKAGE_DIR:-build-package}"
TOVALI_BUILD_DIR="$build" \
TOVALI_CMAKE_OPTIONS="-DTOVALI_BUILD_TESTS=OFF -DTOVALI_BUILD_BENCHMARKS=OFF ${TOVALI_CMAKE_OPTIONS:-}" \
    scripts/build.sh >&2
rm -f "$build"/tovali_*.deb
(cd "$build" && cpack -G DEB >&2)
package=("$build"/tovali_*.deb)
cp "${package[0]}" .
echo "$PWD/$(basename "${package[0]}")"
