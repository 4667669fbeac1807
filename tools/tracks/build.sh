#!/usr/bin/env bash
# Builds the track compiler and regenerates data/sync_*.track from tools/tracks/show.tracks.
# Usage: tools/tracks/build.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" --target trackc -j "$(nproc)" >/dev/null
"$dir/trackc" tools/tracks/show.tracks data/sync
