#!/usr/bin/env bash
# Installs what only the tests need on Debian 12, beyond scripts/setup.sh: the other desktops
# the end-to-end tests run Tovali on (a headless sway with XWayland, i3, awesome), their
# clients and tools, and the unprivileged user sway runs as when the tests run as root (sway refuses root).
set -euo pipefail

packages=(sway xwayland foot i3-wm x11-xserver-utils awesome)
user=tovali-desktop

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing for the tests: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$(id -u)" -eq 0 ] && ! id "$user" > /dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
