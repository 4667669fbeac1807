#!/usr/bin/env bash
# Renders the show's music from score.py with the synthesiser and encodes it to
# data/pormek_-_tiva_lune.mp3 (CBR 192 kbps; lame's header carries the encoder delay and
# padding so gapless decoders start on the first sample of the music).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$root/scripts/common.sh"
vorn_install python3-numpy lame
out="${1:-$root/data/pormek_-_tiva_lune.mp3}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
(cd "$here" && /usr/bin/python3 score.py "$tmp/music.wav")
mkdir -p "$(dirname "$out")"
lame --quiet --noreplaygain -b 192 -q 2 "$tmp/music.wav" "$out"
echo "wrote $out"
