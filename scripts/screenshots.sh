#!/usr/bin/env bash
# Pictures of the app's windows and panels, for people to look at: each showcase of
# tovali-gallery (or those named as arguments) on an Xvfb screen with openbox, saved as
# build/screenshots/<name>.png: a window with its frame, a panel with the whole screen.
# The name "linux" (also taken when none is named) photographs the app itself on the X11
# desktop of an Xvfb screen with openbox and tint2: linux-welcome, linux-editor,
# linux-settings and linux-panel (the name panel over a full-screen terminal), on the
# layout scripts/linux-layout.json.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in xvfb-run openbox tint2 xterm wmctrl import; do
    command -v "$tool" > /dev/null || { echo "screenshots: $tool is missing (scripts/test-setup.sh installs it)" >&2; exit 1; }
done
build="${TOVALI_BUILD_DIR:-build}"
scripts/build.sh tovali tovali-gallery
gallery="$PWD/$build/tovali-gallery"
out="$PWD/$build/screenshots"
mkdir -p "$out"

# The app's windows and its name panel on Linux, each as the user meets it.
linux_pictures() {
    local sandbox
    sandbox="$(mktemp -d)"
    mkdir -m 700 "$sandbox/runtime"
    mkdir -p "$sandbox/.local/share/Tovali"
    cp scripts/linux-layout.json "$sandbox/.local/share/Tovali/layout.json"
    HOME="$sandbox" XDG_DATA_HOME="$sandbox/.local/share" XDG_CONFIG_HOME="$sandbox/.config" \
    XDG_STATE_HOME="$sandbox/state" XDG_RUNTIME_DIR="$sandbox/runtime" TOVALI_PLATFORM=x11 \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" bash -c '
        set -euo pipefail
        tovali="$1" out="$2"
        openbox & tint2 2> "$HOME/tint2.log" &
        for _ in $(seq 50); do grep -q "systray started" "$HOME/tint2.log" && break; sleep 0.2; done
        wmctrl -n 4
        # The id of the managed window whose class or title is $1, once it shows.
        window_of() {
            local id=""
            for _ in $(seq 50); do
                id="$(wmctrl -l -x | awk -v name="$1" "index(\$0, name) {print \$1; exit}")"
                [ -n "$id" ] && break
                sleep 0.2
            done
            echo "$id"
        }
        # A window with its frame, once it has settled.
        photograph() {
            local window
            window="$(window_of "$1")"
            sleep 1
            import -frame -window "$window" "$out/$2.png"
            wmctrl -c "$1"
            echo "$out/$2.png"
        }
        "$tovali" --show welcome & app=$!
        photograph "Welcome to Tovali" linux-welcome
        "$tovali" --show layout
        photograph "Tovali Layout" linux-editor
        "$tovali" --show general
        photograph "Tovali Settings" linux-settings
        xterm -class FullScreen -e "ls -l /; exec bash" &
        terminal="$(window_of FullScreen)"
        wmctrl -i -r "$terminal" -t 1
        wmctrl -i -r "$terminal" -b add,fullscreen
        sleep 0.5
        wmctrl -s 1
        sleep 0.4
        import -window root "$out/linux-panel.png"
        echo "$out/linux-panel.png"
        kill "$app"; wait "$app" || true
        kill %1 %2 %3 2>/dev/null || true' _ "$PWD/$build/tovali" "$out"
    rm -rf "$sandbox"
}

names=("$@")
if ((${#names[@]} == 0)); then
    mapfile -t names < <("$gallery" --list)
    names+=(linux)
fi

for name in "${names[@]}"; do
    if [ "$name" = linux ]; then
        linux_pictures
        continue
    fi
    xvfb-run --auto-servernum --server-args="-screen 0 1440x900x24" bash -c '
        openbox & wm=$!
        sleep 1
        "$1" "$2" --screenshot "$3"
        kill "$wm"
        wait' _ "$gallery" "$name" "$out/$name.png"
    echo "$out/$name.png"
done
