#!/usr/bin/env bash
# The README's picture of the app: the real executable on the simulated Mac with the sample
# layout, on an Xvfb screen with openbox and tint2's tray, the tray menu open over the layout
# editor. Saved as docs/images/app.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh tovali
out="$PWD/docs/images/app.png"
mkdir -p "$(dirname "$out")"

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/runtime"
cp scripts/demo-layout.json "$sandbox/layout.json"

HOME="$sandbox" XDG_STATE_HOME="$sandbox/state" XDG_RUNTIME_DIR="$sandbox/runtime" TOVALI_PLATFORM=sim \
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    tovali="$1" layout="$2" out="$3"
    convert -size 1280x800 gradient:"#6f8aa6"-"#2e3d4f" -depth 8 "PNG24:$HOME/background.png"
    # Sets the root background; it exits 1 even when it did.
    display -window root "$HOME/background.png" || true
    openbox & tint2 2> "$HOME/tint2.log" &
    # The app finds the tray at once when the panel has it up first.
    for _ in $(seq 50); do grep -q "systray started" "$HOME/tint2.log" && break; sleep 0.2; done
    "$tovali" --layout "$layout" --show layout & app=$!
    # The tray icon: the small one among the windows of the app.
    icon=""
    for _ in $(seq 50); do
        for window in $(xdotool search --classname "^tovali$" 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$window")"
            ((WIDTH <= 64)) && icon="$window"
        done
        [ -n "$icon" ] && break
        sleep 0.2
    done
    [ -n "$icon" ] || { echo "readme-pictures: the tray icon did not show" >&2; exit 1; }
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 1
    import -window root "$out"
    kill "$app"; wait "$app" || true
    kill %1 %2 2>/dev/null || true' _ "$PWD/build/tovali" "$sandbox/layout.json" "$out"
echo "$out"
