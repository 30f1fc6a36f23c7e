#!/usr/bin/env bash
# Pictures of the app's windows, for people to look at: each showcase of tovali-gallery (or
# those named as arguments) on an Xvfb screen with openbox, saved as
# build/screenshots/<name>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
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
        "$1" "$2" & shown=$!
        sleep 2
        import -window root "$3"
        kill "$shown" "$wm"
        wait' _ "$gallery" "$name" "$out/$name.png"
    echo "$out/$name.png"
done
