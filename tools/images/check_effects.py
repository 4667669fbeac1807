"""Checks of the effects' images (called from check.py)."""

import numpy as np

import imagekit as ik
from effects import BRICK_DEPTH_TEXELS, GREETINGS

MB = 1024 * 1024


def normals_from_height(h, k, green_up=True):
    dhdx = (np.roll(h, -1, 1) - np.roll(h, 1, 1)) * 0.5 * k
    dhdy = (np.roll(h, -1, 0) - np.roll(h, 1, 0)) * 0.5 * k
    n = np.stack([-dhdx, dhdy if green_up else -dhdy, np.ones_like(h)], axis=2)
    return n / np.linalg.norm(n, axis=2, keepdims=True)


def run(check, check_file, load, seam_ratio):
    # ---- panoramas: 2:1, seamless across the wrap, a single colour at each pole
    for name in ("suvilahti2k.jpg", "merihaka2k.jpg", "kaapeli2k.jpg"):
        check_file(name, 2048, 1024, max_bytes=int(1.5 * MB))
        img = load(name)
        check(seam_ratio(img, 1) < 1.5, name + ": seamless where the sphere closes (ratio %.2f)" % seam_ratio(img, 1))
        check(img[0].std(axis=0).max() < 0.03 and img[-1].std(axis=0).max() < 0.03,
              name + ": uniform rows at the poles")
        top, bottom = img[:400].mean(), img[-400:].mean()
        check(img[:512].mean(axis=(0, 1)).max() > 0.05, name + ": sky is not black")
        check(np.isfinite(top) and np.isfinite(bottom), name + ": decodes")
    check_file("suvilahti512.jpg", 512, 256)
    big = ik.resize(load("suvilahti2k.jpg"), 512, 256)
    small = load("suvilahti512.jpg")
    check(np.abs(big - small).mean() < 0.03, "suvilahti512: same scene as the sky panorama")

    # ---- sphere map: upright, continuous from the rim into the corners
    check_file("spherical.jpg", 512, 512)
    sm = load("spherical.jpg")
    check(sm[:200, 156:356].mean() > sm[312:, 156:356].mean() + 0.1,
          "spherical: upright (lit reflections above, floor below)")
    corner = sm[:4, :4].mean(axis=(0, 1))
    rim = sm[256, 1:4].mean(axis=0)
    check(np.abs(corner - rim).max() < 0.08, "spherical: outside the ball matches its rim")

    # ---- greetings: 128 x 128, bright ink on black that the volume's max(R,G,B) sees
    for name in GREETINGS:
        fn = "greets_%s.jpg" % name
        check_file(fn, 128, 128, lettering=True)
        g = load(fn).max(axis=2)
        ink = (g > 0.5).mean()
        check(g.max() > 0.9 and 0.03 < ink < 0.4, fn + ": legible ink (%.1f%% of the card)" % (ink * 100))
        edge = np.concatenate([g[:3].ravel(), g[-3:].ravel(), g[:, :3].ravel(), g[:, -3:].ravel()])
        check(edge.max() < 0.1, fn + ": nothing touches the card's edge")
        corners = [g[:20, :20], g[:20, -20:], g[-20:, :20], g[-20:, -20:]]
        check(max(c.max() for c in corners) < 0.1, fn + ": empty corners (the halo would light any mark)")
    check(len(set(GREETINGS)) == 7, "seven distinct greeting names")

    # ---- bricks: tiling colour, normal and height maps that agree
    for name in ("bricks_cb_COLOR.jpg", "bricks_cb_NRM.jpg", "bricks_cb_DISP.jpg"):
        check_file(name, 1024, 1024, max_bytes=int(1.5 * MB))
        img = load(name)
        for axis in (0, 1):
            r = seam_ratio(img, axis)
            check(r < 1.5, name + ": tiles seamlessly on axis %d (ratio %.2f)" % (axis, r))
    # the measure does see a seam: a crop of the same texture does not tile
    crop = load("bricks_cb_DISP.jpg")[:1000, :1000]
    check(min(seam_ratio(crop, 0), seam_ratio(crop, 1)) > 1.5, "seam measure detects a cut texture")
    disp = load("bricks_cb_DISP.jpg")[:, :, 0]
    check(disp.min() < 0.05 and disp.max() > 0.95, "bricks_cb_DISP: uses the full height range")
    nrm = load("bricks_cb_NRM.jpg") * 2 - 1
    nrm /= np.linalg.norm(nrm, axis=2, keepdims=True)
    check(nrm[:, :, 2].min() > 0.0, "bricks_cb_NRM: every normal points out of the wall")

    def mean_angle(ref):
        return np.degrees(np.arccos(np.clip((nrm * ref).sum(axis=2), -1, 1))).mean()
    right = mean_angle(normals_from_height(disp, BRICK_DEPTH_TEXELS))
    flipped = mean_angle(normals_from_height(disp, BRICK_DEPTH_TEXELS, green_up=False))
    check(right < 3.0, "bricks: normal map matches the height map (mean %.2f deg)" % right)
    check(flipped > 2 * right, "bricks: normal map has green up the picture (flipped: %.2f deg)" % flipped)
    # bricks stand proud of the mortar: bright faces are high, joints low
    colour = load("bricks_cb_COLOR.jpg")
    redness = colour[:, :, 0] - colour[:, :, 2]
    check(redness[disp > 0.7].mean() > redness[disp < 0.3].mean() + 0.1,
          "bricks: height map is high on the bricks and low in the mortar")

    # ---- tunnel lining and worm skin tile
    check_file("tunneli_cyl.jpg", 1024, 1024, max_bytes=int(1.5 * MB))
    check_file("wormtex.jpg", 512, 512)
    for name in ("tunneli_cyl.jpg", "wormtex.jpg"):
        img = load(name)
        for axis in (0, 1):
            r = seam_ratio(img, axis)
            check(r < 1.5, name + ": tiles seamlessly on axis %d (ratio %.2f)" % (axis, r))

    # ---- relief vignette: white core, black rim, monotone fall-off
    check_file("vignette2.jpg", 512, 512)
    v = load("vignette2.jpg")[:, :, 0]
    check(v[246:266, 246:266].min() > 0.995, "vignette2: white centre")
    check(max(v[0, 256], v[256, 0], v[0, 0], v[-1, -1]) < 0.02, "vignette2: black at the edges")
    profile = v[256, 256:]
    check(np.all(np.diff(profile) < 0.02), "vignette2: falls off monotonically")
