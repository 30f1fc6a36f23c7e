#!/usr/bin/env bash
# Installs, builds and runs Tovali's main job on the simulated Mac.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build/tovali --help
