#!/usr/bin/env bash
# Installs what only the tests, benchmarks and pictures need on Debian 12, beyond what
# scripts/setup.sh installs: the desktops the end-to-end tests run Tovali on, their clients and
# tools, and the unprivileged user sway runs as when the tests run as root (sway refuses root).
set -euo pipefail
cd "$(dirname "$0")/.."

# A virtual X server, window managers, a panel with a tray, headless sway with XWayland and i3,
# a headless GNOME Shell with a simulated login manager on a private system bus, KWin on a
# virtual output, real clients and the tools that drive and photograph them, a session bus
# for the bar's tray and KWin, and a JavaScript engine to run the KWin script under a fake KWin.
scripts/setup.sh xvfb openbox tint2 xterm x11-apps wmctrl xdotool imagemagick \
                 sway xwayland foot i3-wm x11-xserver-utils awesome dbus-daemon \
                 gnome-shell gjs python3-dbusmock kwin-wayland qt6-declarative-dev
user=tovali-desktop

if [ "$(id -u)" -eq 0 ] && ! id "$user" > /dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
