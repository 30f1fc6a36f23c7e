#!/usr/bin/env bash
# Installs, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# The end-to-end tests run the app under awesome as well as openbox.
scripts/setup.sh awesome
scripts/build.sh
ctest --test-dir "${TOVALI_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
