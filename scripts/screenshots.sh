#!/usr/bin/env bash
# Pictures of the app's windows and panels, for people to look at: each showcase of
# tovali-gallery (or those named as arguments) on an Xvfb screen with openbox, saved as
# build/screenshots/<name>.png: a window with its frame, a panel with the whole screen.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in xvfb-run openbox; do
    command -v "$tool" > /dev/null || { echo "screenshots: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
build="${TOVALI_BUILD_DIR:-build}"
scripts/build.sh tovali-gallery
gallery="$PWD/$build/tovali-gallery"
out="$PWD/$build/screenshots"
mkdir -p "$out"

names=("$@")
if ((${#names[@]} == 0)); then
    mapfile -t names < <("$gallery" --list)
fi

for name in "${names[@]}"; do
    xvfb-run --auto-servernum --server-args="-screen 0 1440x900x24" bash -c '
        openbox & wm=$!
        sleep 1
        "$1" "$2" --screenshot "$3"
        kill "$wm"
        wait' _ "$gallery" "$name" "$out/$name.png"
    echo "$out/$name.png"
done
