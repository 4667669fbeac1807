#!/usr/bin/python3
"""Checks the generated images as the show's loader and effects will see
them: decodes every file from data/ and asserts the properties the code
relies on (baseline JPEG, three components, sizes, mask ranges, seamless
tiling, normal map agreeing with its height map). Exits non-zero on failure.
"""

import struct
import sys

import numpy as np
from PIL import Image

import imagekit as ik

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def jpeg_frame(path):
    """(SOF marker, width, height, [(h, v) sampling per component])."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"\xff\xd8", path + ": not a JPEG"
    i = 2
    while i < len(data):
        assert data[i] == 0xFF, path + ": bad marker"
        m = data[i + 1]
        seglen = struct.unpack(">H", data[i + 2:i + 4])[0]
        if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC):
            h, w, nc = struct.unpack(">HHB", data[i + 5:i + 10])
            comps = [(data[i + 11 + 3 * k] >> 4, data[i + 11 + 3 * k] & 15) for k in range(nc)]
            return m, w, h, comps
        i += 2 + seglen
    raise AssertionError(path + ": no frame header")


def load(name):
    return np.asarray(Image.open(ik.data_path(name)).convert("RGB"), dtype=np.float64) / 255.0


def check_file(name, w, h, lettering=False, max_bytes=None):
    path = ik.data_path(name)
    m, fw, fh, comps = jpeg_frame(path)
    check(m == 0xC0, name + ": baseline frame (SOF0), got 0x%02X" % m)
    check(len(comps) == 3, name + ": three components, got %d" % len(comps))
    check((fw, fh) == (w, h), name + ": size %dx%d, expected %dx%d" % (fw, fh, w, h))
    if lettering:
        check(all(c == comps[0] for c in comps), name + ": 4:4:4 sampling for lettering")
    if max_bytes is not None:
        import os
        size = os.path.getsize(path)
        check(size <= max_bytes, name + ": %d bytes, limit %d" % (size, max_bytes))


def seam_ratio(img, axis):
    """Jump across the wrap edge relative to the 99th percentile of the
    jumps between neighbouring lines inside the image: at most about 1 for a
    seamless tile (a seam may fall on a real edge), large for a visible seam."""
    g = img.mean(axis=2) if img.ndim == 3 else img
    if axis == 0:
        g = g.T
    inner = np.abs(np.diff(g, axis=1)).mean(axis=0)
    edge = np.abs(g[:, 0] - g[:, -1]).mean()
    return edge / max(np.percentile(inner, 99), 1e-6)


# ---------------------------------------------------------------- shared

def check_shared():
    check_file("pallo.jpg", 256, 256)
    check_file("kakkonen.jpg", 512, 512, lettering=True)
    for n in ("mf2_c.jpg", "mf2_a.jpg", "real2.jpg", "tavorin.jpg"):
        check_file(n, 2048, 1024, lettering=True)
    check_file("vignette.jpg", 512, 256)

    ball = load("pallo.jpg")[:, :, 0]
    check(ball[120:136, 120:136].min() > 0.98, "pallo: solid centre")
    rim = np.concatenate([ball[:2].ravel(), ball[-2:].ravel(), ball[:, :2].ravel(), ball[:, -2:].ravel()])
    check(rim.max() < 0.02, "pallo: transparent border")
    row = ball[128, 128:]
    check(np.all(np.diff(row) < 0.02), "pallo: alpha falls off monotonically from the centre")

    vig = load("vignette.jpg")[:, :, 0]
    check(vig[118:138, 246:266].min() > 0.995, "vignette: white centre")
    check(max(vig[0, 0], vig[0, -1], vig[-1, 0], vig[-1, -1]) < 0.5, "vignette: dark corners")
    diag = np.array([vig[int(128 - 127 * f), int(256 - 255 * f)] for f in np.linspace(0, 1, 64)])
    check(np.all(np.diff(diag) < 0.02), "vignette: darkens monotonically towards the corner")

    # Title mask: a pixel shows when its alpha is below the "text alpha" threshold.
    mask = load("mf2_a.jpg")[:, :, 0]
    check(mask.min() > 0.01, "mf2_a: nothing shows at text alpha 0")
    h, w = mask.shape
    yy, xx = np.mgrid[0:h, 0:w]
    # distance from the centre measured on the 16:9 frame the card is stretched over
    d = np.hypot((xx - w / 2) / w * 16, (yy - h / 2) / h * 9)
    prev_count, prev_dist = 0, 0.0
    for thr in (0.2, 0.4, 0.6, 0.8, 0.95):
        shown = mask < thr
        count = int(shown.sum())
        check(count > prev_count, "mf2_a: more is revealed at threshold %.2f" % thr)
        dist = d[shown].mean() if count else 0.0
        check(dist > prev_dist, "mf2_a: reveal grows outwards at threshold %.2f" % thr)
        prev_count, prev_dist = count, dist
    letters = mask < 0.85
    near = ik.dilate(letters.astype(np.float64), 4) > 0
    stray = (mask < 0.995) & ~near
    check(int(stray.sum()) == 0, "mf2_a: %d stray pixels would show at threshold 0.995" % int(stray.sum()))
    check(letters.mean() > 0.03, "mf2_a: lettering covers a real part of the frame")
    # the colour card carries the lettering colour wherever the mask can show
    col = load("mf2_c.jpg").mean(axis=2)
    shown = mask < 0.97
    check(col[shown].min() > 0.25, "mf2_c: every pixel the mask shows up to 0.97 has lettering colour")
    check(col[mask < 0.6].mean() > 0.6, "mf2_c: bright lettering under the mask")

    for n in ("real2.jpg", "tavorin.jpg"):
        img = load(n).max(axis=2)
        border = np.concatenate([img[:16].ravel(), img[-16:].ravel(), img[:, :16].ravel(), img[:, -16:].ravel()])
        check(border.max() < 0.06, n + ": black margin, nothing clipped at the edges")
        check(img.max() > 0.9, n + ": bright lettering")


def main():
    which = sys.argv[1:] or ["shared", "effects"]
    if "shared" in which:
        check_shared()
    if "effects" in which:
        import check_effects
        check_effects.run(check, check_file, load, seam_ratio)
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all image checks passed")


if __name__ == "__main__":
    main()
