#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when all are present.
set -euo pipefail
# midicsv and python3-mido read the written MIDI files back in the tests (mido under Debian's own
# /usr/bin/python3); fluidsynth with the General MIDI sound font renders the song to audio in the
# end-to-end test.
packages=(g++ cmake ninja-build pkg-config libgmp-dev libicu-dev libgtest-dev libbenchmark-dev
  midicsv python3-mido fluidsynth fluid-soundfont-gm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
