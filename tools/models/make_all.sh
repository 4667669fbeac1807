#!/bin/sh
# Regenerates the four OBJ models of data/ from the distance fields in models.py.
# Deterministic: a rerun rewrites identical files. Needs Debian's python3-numpy,
# python3-scipy and python3-skimage (marching cubes). Two models are built at a time.
set -e
cd "$(dirname "$0")"
PY=/usr/bin/python3
OUT=../../data
$PY models.py "$OUT" zembolo raskolo &
first=$!
$PY models.py "$OUT" fingerlo belmorlo
wait $first
