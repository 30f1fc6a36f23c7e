#!/usr/bin/env bash
# Measures the menu-bar app on the simulated Mac, on an Xvfb screen with openbox: its resident
# memory and CPU use over 30 s of idling (the Mission Control overlay polls meanwhile), then
# the time from another process changing the world's active desktop to the status item and
# the name panel following it, over ten changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh tovali > /dev/null
idle_seconds="${1:-30}"

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/runtime"
mkdir -p "$sandbox/state/tovali"
cat > "$sandbox/state/tovali/sim-world.json" <<'WORLD'
{"displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
               "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}]}
WORLD
cat > "$sandbox/layout.json" <<'LAYOUT'
{"desktops": [{"name": "Mail", "items": []}, {"name": "Code", "items": []}],
 "settings": {"completedSetup": true}}
LAYOUT

HOME="$sandbox" XDG_STATE_HOME="$sandbox/state" XDG_RUNTIME_DIR="$sandbox/runtime" TOVALI_PLATFORM=sim \
TOVALI_DEBUG=1 xvfb-run --auto-servernum --server-args="-screen 0 1440x900x24" bash -c '
    set -euo pipefail
    tovali="$1" layout="$2" idle="$3"
    world="$XDG_STATE_HOME/tovali/sim-world.json"
    log="$HOME/app.log"
    openbox 2> /dev/null & sleep 1
    # Each line the app prints, stamped with the time it arrived, in microseconds.
    "$tovali" --layout "$layout" 2> >(while IFS= read -r line; do
        echo "${EPOCHREALTIME/./} $line"; done > "$log") & app=$!
    until grep -q "status: " "$log" 2> /dev/null; do sleep 0.1; done
    sleep 2

    ticks=$(getconf CLK_TCK)
    cpu() { awk "{ print \$14 + \$15 }" "/proc/$app/stat"; }
    before=$(cpu)
    sleep "$idle"
    after=$(cpu)
    rss=$(awk "/VmRSS/ { print \$2 }" "/proc/$app/status")
    echo "idle ${idle} s: resident memory $((rss / 1024)) MB, CPU $(awk -v t=$((after - before)) -v hz="$ticks" -v s="$idle" \
        "BEGIN { printf \"%.2f\", 100 * t / hz / s }") % of one core"

    # The world changes as another process writes it: whole, in one rename.
    latencies=()
    for i in $(seq 10); do
        target=$((i % 2 + 1))
        shown=$(grep -c "hud: show" "$log" || true)
        sed -E "s/\"current\": *[0-9]+/\"current\": $target/" "$world" > "$world.new"
        start=${EPOCHREALTIME/./}
        mv "$world.new" "$world"
        until (($(grep -c "hud: show" "$log" || true) > shown)); do sleep 0.005; done
        line=$(grep "hud: show" "$log" | tail -1)
        latencies+=($(( (${line%% *} - start) / 1000 )))
        sleep 1.5
    done
    echo "active desktop changed in the world -> status item and name panel: ${latencies[*]} ms"
    kill "$app"; wait "$app" || true' _ "$PWD/build/tovali" "$sandbox/layout.json" "$idle_seconds"
