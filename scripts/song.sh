#!/usr/bin/env bash
# Installs what is missing, builds the song program and runs it in the caller's working directory,
# which then holds "Lirvanta3.midi".
# Usage: bash scripts/song.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# Configured as scripts/test.sh configures build/, so that each reuses what the other compiled.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target lirvanta3
exec "$root/build/lirvanta3"
