#!/usr/bin/env bash
# Publishing an update. Builds the release tool, then passes the arguments on to it:
#
#   scripts/sign-release.sh keygen <secret-key-file>
#       writes a new secret key (readable by you only; keep it out of the repository) and
#       prints its public key, the value of the "publicKey" update setting
#   scripts/sign-release.sh sign <secret-key-file> <executable> --version 1.2 --build 45 \
#           --url https://updates.tovali.app/Tovali-1.2 [--minimum-system 14.0] [--notes-file notes.txt]
#       prints the release's entry for the "releases" list of the update feed
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" tovali-release > /dev/null
exec "$root/${TOVALI_BUILD_DIR:-build}/tovali-release" "$@"
