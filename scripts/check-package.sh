#!/usr/bin/env bash
# Builds the Debian package and checks it as the machines that install it will see it: the
# Debian checkers on the package, its desktop entry, metainfo and manual page; the unpacked
# program run in a throw-away root and home; and the shell completions it ships asked for
# the commands and windows the program's help names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh desktop-file-utils appstream lintian man-db fish zsh
package="$(scripts/package.sh)"

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
root="$sandbox/root"
dpkg-deb -x "$package" "$root"
app_id=app.tovali.Tovali
share="$root/usr/share"

status=0
fail() {
    echo "check-package: $*" >&2
    status=1
}
# Runs a checker; what it prints is shown either way.
check() {
    "$@" || fail "$1 failed"
}

check lintian --fail-on error --info "$package"
check desktop-file-validate "$share/applications/$app_id.desktop"
check appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml"
warnings="$(MANWIDTH=80 man --warnings -l "$share/man/man1/tovali.1.gz" 2>&1 > /dev/null)"
[ -z "$warnings" ] || fail "the manual page has warnings:"$'\n'"$warnings"

# What the entry and the metainfo name is in the package.
icon="$(sed -n 's/^Icon=//p' "$share/applications/$app_id.desktop")"
for picture in scalable/apps/$icon.svg 48x48/apps/$icon.png; do
    [ -f "$share/icons/hicolor/$picture" ] || fail "the entry's icon is missing: $picture"
done
version="$(dpkg-deb -f "$package" Version)"
grep -q "<release version=\"$version\"" "$share/metainfo/$app_id.metainfo.xml" \
    || fail "the metainfo lists no release $version"

# The unpacked program runs, on the simulated Mac, in a home of its own.
tovali="$root/usr/bin/tovali"
help="$("$tovali" --help)" || fail "tovali --help failed"
[[ "$help" == Usage:* ]] || fail "tovali --help printed no usage: $help"
home="$sandbox/home"
mkdir "$home"
dump="$(env -u TOVALI_SIM_WORLD -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
        HOME="$home" TOVALI_PLATFORM=sim "$tovali" --dump)" || fail "tovali --dump failed"
[ -n "$dump" ] || fail "tovali --dump printed nothing"
# It finds its session module where the package put it: KWin, asked for, is looked for.
kwin="$(DBUS_SESSION_BUS_ADDRESS=disabled: TOVALI_PLATFORM=kwin "$tovali" --go 1 2>&1)" || true
[[ "$kwin" == *KWin* ]] || fail "tovali --go did not reach its session module: $kwin"

# The completions offer what the help names: its options, and the windows of --show.
options="$(grep -o -- '--[a-z][a-z-]*' <<< "$help" | sort -u)"
windows="$(tr '\n' ' ' <<< "$help" | sed 's/.*open a window: *\([a-z, ]*\).*/\1/' | tr -s ', ' '\n' \
           | grep -vx -e or -e '' | sort)"
touch "$sandbox/layout.json"
same() {
    [ "$2" = "$3" ] || fail "$1 offers"$'\n'"$2"$'\n'"instead of"$'\n'"$3"
}
bash_offers() {
    bash --norc --noprofile -c '
        # Options only the shell can set while it completes.
        compopt() { :; }
        source "$1"
        function=$(complete -p tovali | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
        COMP_WORDS=("${@:2}")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        "$function" tovali "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$share/bash-completion/completions/tovali" "$@"
}
fish_offers() {
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
        "$share/fish/vendor_completions.d/tovali.fish" "$1" | cut -f1 | sort
}
cd "$sandbox"
same "bash's tovali --" "$(bash_offers tovali --)" "$options"
same "bash's tovali --show" "$(bash_offers tovali --show '')" "$windows"
same "bash's tovali --layout" "$(bash_offers tovali --layout lay)" layout.json
same "fish's tovali --" "$(fish_offers 'tovali --' | grep -- '^--')" "$options"
same "fish's tovali --show" "$(fish_offers 'tovali --show ')" "$windows"
same "fish's tovali --layout" "$(fish_offers 'tovali --layout lay')" layout.json
# zsh finds its completion for tovali where Debian's zsh looks.
zsh_function="$(zsh -f -c 'fpath=($1 $fpath); autoload -U compinit; compinit -u -d $2; print -r -- ${_comps[tovali]}' \
                zsh "$share/zsh/vendor-completions" "$sandbox/zcompdump")"
same "zsh's compinit" "$zsh_function" _tovali
zsh -n "$share/zsh/vendor-completions/_tovali" || fail "zsh cannot read its completion"

exit "$status"
