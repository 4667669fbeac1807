#!/usr/bin/python3
"""Generates the show-wide images: the sprite ball, the spare "2" card, the
title lettering with its reveal mask, the second title card, the closing logo
and the frame vignette.

The overlay cards are drawn full-frame over the 16:9 picture, so they are laid
out on a 16:9 canvas and stored squeezed to 2048 x 1024 (a power of two, no
padding for the loader to add); on screen they come back to their proportions.
"""

import numpy as np
from PIL import Image, ImageDraw

import imagekit as ik

CARD_W, CARD_H = 2048, 1024          # stored size of the overlay cards
LAYOUT_W, LAYOUT_H = 2048, 1152      # 16:9 layout canvas


def squeeze(layout):
    """16:9 layout canvas to the stored 2048 x 1024 card."""
    return np.clip(ik.resize(layout, CARD_W, CARD_H), 0.0, 1.0)


def shapes_coverage(w, h, draw_fn, ss=4):
    """Anti-aliased coverage of shapes drawn by draw_fn(draw, scale) on a
    supersampled canvas."""
    img = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(img), ss)
    return ik.box_reduce(np.asarray(img, dtype=np.float64) / 255.0, ss)


# ---------------------------------------------------------------- ball

def make_ball():
    """White-on-black round sprite mask: solid core, soft rim, exactly 0 at
    and beyond the edge so mipmapped sprites stay round."""
    n = 256
    c = (np.arange(n) + 0.5 - n / 2) / (n / 2 - 2)
    x, y = np.meshgrid(c, c)
    r = np.sqrt(x * x + y * y)
    a = ik.smoothstep(1.0, 0.45, r)
    ik.save_jpeg("pallo.jpg", a, quality=95)


# ---------------------------------------------------------------- spare card

def make_kakkonen():
    """A 512 x 512 numeral card; loaded as its own alpha, so the numeral is
    bright and the ground black."""
    n = 512
    cov, _ = ik.fit_text("2", "serif_bold", 300, 380)
    canvas = np.zeros((n, n))
    ik.paste_max(canvas, cov, n / 2, n / 2)
    glow = ik.blur(canvas, 18.0)
    yy = np.linspace(0, 1, n)[:, None]
    fill = ik.mix(ik.rgb("ffe7b8"), ik.rgb("ff6a2a"), np.repeat(yy, n, 1))
    img = fill * canvas[..., None] + ik.rgb("ff5a20") * (0.55 * glow)[..., None]
    ik.save_jpeg("kakkonen.jpg", np.clip(img, 0, 1), quality=94)


# ---------------------------------------------------------------- title

def title_layout():
    """Coverage of the title word and its rules on the 16:9 layout canvas."""
    canvas = np.zeros((LAYOUT_H, LAYOUT_W))
    cov, _ = ik.fit_text("VORN", "sans_bold", 1200, 380, tracking=0.16)
    cx, cy = LAYOUT_W / 2, LAYOUT_H / 2
    x0, y0, w, h = ik.paste_max(canvas, cov, cx, cy)
    # two hairline rules leading into the word at its optical centre
    gap, length, thick = 56, 200, 6

    def rules(d, s):
        ym = (y0 + h / 2) * s
        for xa, xb in ((x0 - gap - length, x0 - gap), (x0 + w + gap, x0 + w + gap + length)):
            d.rectangle([xa * s, ym - thick / 2 * s, xb * s - 1, ym + thick / 2 * s - 1], fill=255)
    canvas = np.maximum(canvas, shapes_coverage(LAYOUT_W, LAYOUT_H, rules))
    return canvas, (y0, h)


def make_title():
    cov, (y0, h) = title_layout()
    H, W = cov.shape
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float64)

    # Letter fill: a chrome gradient with a sharp horizon a little below the middle.
    v = np.clip((yy - y0) / h, 0, 1)
    top = ik.mix(ik.rgb("ffffff"), ik.rgb("b9c8ee"), ik.smoothstep(0.0, 0.56, v))
    bottom = ik.mix(ik.rgb("3d4f86"), ik.rgb("dfe8ff"), ik.smoothstep(0.56, 1.0, v))
    fill = np.where((v < 0.56)[..., None], top, bottom)

    # Ground (seen only where the card is used as a texture without its mask).
    cx, cy = W / 2, H / 2
    r = np.sqrt(((xx - cx) / W) ** 2 + ((yy - cy) / W) ** 2) * 2
    ground = ik.mix(ik.rgb("1c2244"), ik.rgb("04050b"), ik.smoothstep(0.0, 1.1, r))
    grid = ((xx % 64) < 2) | ((yy % 64) < 2)
    ground = ground + 0.025 * grid[..., None]
    grain = ik.tile_fbm(W, H, 96, seed=11, octaves=3)
    ground = ground * (1.0 + 0.12 * grain[..., None])

    paint = ik.dilate(cov, 1)      # colour reaches a pixel past the mask edge
    colour = ground * (1 - paint[..., None]) + fill * paint[..., None]
    ik.save_jpeg("mf2_c.jpg", squeeze(np.clip(colour, 0, 1)), quality=94, subsampling=0)

    # Reveal mask: alpha below the "text alpha" threshold is drawn. Inside the
    # lettering the value grows with the distance from the centre of the frame
    # (with a little noise so the front is not a perfect circle); the edge pixels
    # ramp towards 1 with their coverage, so the strokes also thicken smoothly
    # as the threshold rises. Outside the lettering the mask is 1: never drawn.
    d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    inside = cov > 0.02
    dmax = d[inside].max()
    wobble = ik.tile_fbm(W, H, 6, seed=5, octaves=3)
    v = 0.04 + 0.76 * (d / dmax) + 0.05 * wobble
    v = np.clip(v, 0.03, 0.84)
    mask = v + (1.0 - v) * (1.0 - cov)
    ik.save_jpeg("mf2_a.jpg", squeeze(mask), quality=100, subsampling=0)


# ---------------------------------------------------------------- second card

def make_real2():
    W, H = LAYOUT_W, LAYOUT_H
    big, _ = ik.fit_text("REAL TIME", "sans_light", 1500, 300, tracking=0.12)
    # The card is added over the cube grid: the line under the title has to be bold and
    # white enough to read over lit pillars.
    small, _ = ik.fit_text("NOTHING YOU SEE IS PRERENDERED", "sans_bold", 1250, 66, tracking=0.22)
    canvas_big = np.zeros((H, W))
    canvas_small = np.zeros((H, W))
    bx, by, bw, bh = ik.paste_max(canvas_big, big, W / 2, H / 2 - 20)
    sy = by + bh + 90
    ik.paste_max(canvas_small, small, W / 2, sy)

    def accent(d, s):
        y = (by - 70) * s
        d.rectangle([(W / 2 - 70) * s, y, (W / 2 + 70) * s - 1, y + 8 * s - 1], fill=255)
    line = shapes_coverage(W, H, accent)

    yy = np.linspace(0, 1, H)[:, None].repeat(W, 1)
    white = ik.mix(ik.rgb("fff6ea"), ik.rgb("ffd9b0"), ik.smoothstep(0.3, 0.7, yy))
    img = white * canvas_big[..., None] + ik.rgb("ffffff") * canvas_small[..., None] \
        + ik.rgb("ff7a2f") * line[..., None]
    glow = ik.blur(canvas_big, 24.0)
    img = img + ik.rgb("ff7a2f") * (0.18 * glow)[..., None]
    ik.save_jpeg("real2.jpg", squeeze(np.clip(img, 0, 1)), quality=94, subsampling=0)


# ---------------------------------------------------------------- closing logo

def make_logo():
    W, H = LAYOUT_W, LAYOUT_H
    cx, cy = W / 2, H / 2 - 150
    R, t = 190, 16

    def emblem(d, s):
        # ring
        d.ellipse([(cx - R) * s, (cy - R) * s, (cx + R) * s, (cy + R) * s], fill=255)
        d.ellipse([(cx - R + t) * s, (cy - R + t) * s, (cx + R - t) * s, (cy + R - t) * s], fill=0)
        # a V of two strokes meeting low in the ring
        a = R - 62
        pts = [(cx - a, cy - a * 0.55), (cx, cy + a * 0.95), (cx + a, cy - a * 0.55)]
        d.line([(p[0] * s, p[1] * s) for p in pts], fill=255, width=int(t * 2.2 * s), joint="curve")
        # and a dot above the point of the V
        r2 = 20
        d.ellipse([(cx - r2) * s, (cy - a * 0.55 - r2) * s, (cx + r2) * s, (cy - a * 0.55 + r2) * s], fill=255)
    mark = shapes_coverage(W, H, emblem)

    word, _ = ik.fit_text("VORN", "sans_bold", 760, 160, tracking=0.38)
    tag, _ = ik.fit_text("thank you for watching", "sans_light", 560, 48, tracking=0.2)
    cw = np.zeros((H, W))
    ct = np.zeros((H, W))
    wx, wy, ww, wh = ik.paste_max(cw, word, W / 2, cy + R + 150)
    ik.paste_max(ct, tag, W / 2, wy + wh + 80)

    yy, xx = np.mgrid[0:H, 0:W].astype(np.float64)
    ang = np.arctan2(yy - cy, xx - cx)
    warm = ik.mix(ik.rgb("ffb347"), ik.rgb("ff3d7f"), 0.5 + 0.5 * np.sin(ang))
    img = warm * mark[..., None] + ik.rgb("f4f4f8") * cw[..., None] + ik.rgb("b8b8c4") * ct[..., None]
    glow = ik.blur(mark, 30.0)
    img = img + ik.rgb("ff5a6a") * (0.35 * glow)[..., None]
    ik.save_jpeg("tavorin.jpg", squeeze(np.clip(img, 0, 1)), quality=94, subsampling=0)


# ---------------------------------------------------------------- vignette

def make_vignette():
    """Multiplied over the 16:9 frame: pure white in the middle, darkening
    smoothly to about 0.35 in the corners. Stored 512 x 256 and stretched."""
    w, h = 512, 256
    u = (np.arange(w) + 0.5) / w * 2 - 1
    v = (np.arange(h) + 0.5) / h * 2 - 1
    x, y = np.meshgrid(u * 16 / 9, v)
    r = np.sqrt(x * x + y * y) / np.hypot(16 / 9, 1)
    val = 1.0 - 0.65 * ik.smoothstep(0.38, 1.02, r) ** 1.2
    ik.save_jpeg("vignette.jpg", val, quality=95, dither_seed=21)


def main():
    make_ball()
    make_kakkonen()
    make_title()
    make_real2()
    make_logo()
    make_vignette()


if __name__ == "__main__":
    main()
