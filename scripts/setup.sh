#!/usr/bin/env bash
# Installs what Tovali needs to build and test on Debian 12, and the packages named as
# arguments, skipping what is already there.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev qcoro-qt6-dev libgl-dev
          libbenchmark-dev libsodium-dev
          # The Linux desktop backend: X11 with EWMH, desktop entries through GIO.
          libxcb1-dev libxcb-ewmh-dev libglib2.0-dev
          # Tests, benchmarks and pictures: a virtual X server, a window manager, a panel with a
          # tray, real clients and the tools that drive and photograph them.
          xvfb openbox tint2 xterm x11-apps wmctrl xdotool imagemagick
          # What a caller needs besides (scripts/test.sh: the tests' other window managers).
          "$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
