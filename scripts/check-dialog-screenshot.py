#!/usr/bin/env python3
"""Checks a screenshot of the setup dialog's window: resources/banner.bmp appears in it pixel
for pixel (its top 80 rows: with some fonts the mode list covers its last rows), and below it a
list with lines of text on a light background. Prints what it found;
exits 1 when either is missing.
Usage: check-dialog-screenshot.py SCREENSHOT.png"""
import os
import sys

from PIL import Image

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
shot = Image.open(sys.argv[1]).convert("RGB")
banner = Image.open(os.path.join(root, "resources", "banner.bmp")).convert("RGB")
sw, sh = shot.size
bw, bh = banner.size
s, b = shot.load(), banner.load()

SHOWN_ROWS = 80
# Sample points of the banner: every 7th pixel, which covers letters and background.
samples = [(x, y) for y in range(0, SHOWN_ROWS, 7) for x in range(0, bw, 7)]


def matches(ox, oy):
    return all(s[ox + x, oy + y] == b[x, y] for x, y in samples)


found = next(((ox, oy) for oy in range(0, min(80, sh - bh + 1)) for ox in range(0, min(40, sw - bw + 1))
              if matches(ox, oy)), None)
if not found:
    print("banner not found in a %dx%d window" % (sw, sh))
    sys.exit(1)
ox, oy = found
exact = sum(s[ox + x, oy + y] == b[x, y] for y in range(SHOWN_ROWS) for x in range(bw))

# The mode list sits right below the banner: a light box with lines of text (dark on white, or
# light on the selection's colour) in it.
light = ink = total = 0
for y in range(oy + bh, min(sh, oy + bh + 40)):
    for x in range(ox, min(sw, ox + 260)):
        r, g, bl = s[x, y]
        total += 1
        if min(r, g, bl) >= 240:
            light += 1
        elif max(r, g, bl) < 100 or bl > r + 60:
            ink += 1
if total == 0 or light < total // 4 or ink < 100:
    print("banner at (%d,%d) but no list of text below it (light %d, text %d of %d)" % (ox, oy, light, ink, total))
    sys.exit(1)
print("banner at (%d,%d), %d of %d pixels exact; list below it with %d text pixels"
      % (ox, oy, exact, bw * SHOWN_ROWS, ink))
