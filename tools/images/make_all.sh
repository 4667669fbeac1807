#!/bin/sh
# Regenerates every JPEG of data/ from the generators in this folder, then
# checks the results. Deterministic: a rerun rewrites identical files.
# Needs Debian's python3-numpy, python3-pil and the DejaVu and Liberation fonts.
set -e
cd "$(dirname "$0")"
PY=/usr/bin/python3
$PY shared.py
if [ -f effects.py ]; then $PY effects.py; fi
if [ -f effects.py ]; then $PY check.py; else $PY check.py shared; fi
