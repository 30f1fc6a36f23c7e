#!/usr/bin/env bash
# Installs what Tovali needs to build and run on Debian 12, and the packages named as
# arguments, skipping what is already there. What only the tests need comes from
# scripts/test-setup.sh.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev qcoro-qt6-dev libgl-dev
          libbenchmark-dev libsodium-dev
          # What ships beside the executable: the manual page and the icon's pictures.
          scdoc librsvg2-bin
          # The Linux desktop backend: X11 with EWMH, desktop entries through GIO.
          libxcb1-dev libxcb-ewmh-dev libglib2.0-dev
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
