#!/usr/bin/env bash
# A screenshot of the layout editor on the simulated Mac, under a virtual X display with a
# window manager: build/screenshots/editor.png (for looking at; not kept in the history).
# Needs xvfb and openbox (apt-get install xvfb openbox).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in xvfb-run openbox; do
    command -v "$tool" > /dev/null || { echo "screenshot-editor: $tool is missing (apt-get install xvfb openbox)" >&2; exit 1; }
done
scripts/build.sh tovali-editor-preview

build="${TOVALI_BUILD_DIR:-build}"
out="$PWD/$build/screenshots"
mkdir -p "$out"
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
# A throw-away home: the sample world's folders and the window manager's settings live there.
export HOME="$sandbox" XDG_STATE_HOME="$sandbox/state" XDG_CONFIG_HOME="$sandbox/config"
unset TOVALI_SIM_WORLD

xvfb-run -a --server-args="-screen 0 1280x800x24" bash -c '
    openbox & wm=$!
    sleep 1
    "$1" --layout "$2" --desktop 4 --open 2 --screenshot "$3"
    kill $wm
' _ "$PWD/$build/tovali-editor-preview" "$PWD/scripts/demo-layout.json" "$out/editor.png"
echo "$out/editor.png"
