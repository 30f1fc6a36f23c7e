#!/usr/bin/env bash
# Installs, builds and runs Tovali's main job on the simulated Mac: a restore of a sample
# layout, then the dump of what Tovali sees afterwards. With --app, starts the menu-bar app
# on the same sample instead (it needs an X display). Everything happens in a throw-away
# home folder and world file; your own layout and world are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh tovali

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox" XDG_STATE_HOME="$sandbox/state"
# The simulated Mac, by name: the demo never acts on the desktop you are sitting at.
export TOVALI_PLATFORM=sim
unset TOVALI_SIM_WORLD
layout="$sandbox/layout.json"
cp scripts/demo-layout.json "$layout"
tovali="$PWD/build/tovali"
cd "$sandbox"

if [ "${1:-}" = "--app" ]; then
    [ -n "${DISPLAY:-}" ] || { echo "demo: the app needs an X display (DISPLAY is not set)" >&2; exit 1; }
    export XDG_RUNTIME_DIR="$sandbox/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    echo "The app runs on the simulated Mac in $sandbox until you quit it from its menu."
    echo "From another shell, switch the simulated Mac and watch the app follow:"
    echo "  HOME=$HOME XDG_STATE_HOME=$XDG_STATE_HOME TOVALI_PLATFORM=sim $tovali --go 2"
    "$tovali" --layout "$layout"
    exit
fi

echo "The sample world has 3 desktops; the layout wants 4, with a few apps that are not open"
echo "yet and a licence text that sits on the wrong desktop."
echo
echo "\$ tovali --restore --layout layout.json"
"$tovali" --restore --layout "$layout"
echo
echo "\$ tovali --dump --layout layout.json"
"$tovali" --dump --layout "$layout"
