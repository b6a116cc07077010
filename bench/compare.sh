#!/usr/bin/env bash
# Times the song program's road against abc2midi and csvmidi on one generated score, beside the
# plain writer of the same bytes, and the song program against a process that only writes its
# 2476 bytes (and against cp of them); prints the figures and their ratios (bench/compare.py).
# Usage: bash bench/compare.sh [BUILD_DIR]   (a Release build, by default build-release/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-release}")
bash "$root/scripts/setup.sh"
# abc2midi and csvmidi are needed here only.
missing=()
for p in abcmidi midicsv; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTUNABEL_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target tunabel_road tunabel_bench lirvanta3
exec /usr/bin/python3 "$root/bench/compare.py" "$build"
