#!/usr/bin/env bash
# Installs what building and the tests need, builds and runs the whole test suite, then builds
# the Debian package and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/test-setup.sh
scripts/build.sh
ctest --test-dir "${TOVALI_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
scripts/check-package.sh
