#!/usr/bin/python3
"""Generates the effects' images: three panorama skies (dusk over an
industrial yard, blue hour over the sea, night over a factory block) with a
small environment copy of the first, a chrome-ball sphere map, the seven
greeting cards, a brick wall as colour, normal and height maps, the tunnel
lining, a worm skin and the square vignette of the relief effect.

Panoramas are equirectangular, 2:1, laid out as the engine's sphere mesh
samples them (top row = straight up, seamless across the left/right edge).
"""

import numpy as np
from PIL import Image, ImageDraw

import imagekit as ik

PANO_W, PANO_H = 2048, 1024
HORIZON = PANO_H // 2

# Greeting cards in the order the effect builds its volume (slab 0 at the top).
GREETINGS = ["kvarnloop", "oxbrindle", "pelmetic", "nyxorra", "grumvale", "tesslock", "ulvatrix"]

# Relief depth that the brick normal map encodes: a height step of 1.0 in the
# height map is this many texels of depth at the map's 1024-texel width.
BRICK_DEPTH_TEXELS = 10.0


# ================================================================ panoramas

class Skyline:
    """Per-column silhouette heights (pixels above the horizon) of one depth
    layer, painted building by building; columns wrap around the panorama."""

    def __init__(self, w):
        self.w = w
        self.top = np.full(w, -1.0)        # height of the silhouette's top
        self.id = np.full(w, -1)           # which structure owns the column
        self.left = np.zeros(w)            # left edge column of that structure
        self.kind = np.zeros(w, dtype=int)
        self.count = 0

    def _cols(self, x0, width):
        return (np.arange(int(x0), int(x0) + int(width))) % self.w

    def block(self, x0, width, height, kind=0):
        c = self._cols(x0, width)
        self.top[c] = np.maximum(self.top[c], height) if kind < 0 else height
        self.id[c] = self.count
        self.left[c] = x0
        self.kind[c] = kind
        self.count += 1

    def profile(self, x0, width, heights, kind=0):
        c = self._cols(x0, width)
        self.top[c] = heights
        self.id[c] = self.count
        self.left[c] = x0
        self.kind[c] = kind
        self.count += 1

    def dome(self, x0, width, wall, rise, kind=1):
        u = (np.arange(int(width)) + 0.5) / width * 2 - 1
        self.profile(x0, width, wall + rise * np.sqrt(np.clip(1 - u * u, 0, 1)), kind)

    def coverage(self):
        """H x W coverage, anti-aliased along the top edge."""
        rows = np.arange(PANO_H)
        bottom = (HORIZON - rows - 1).astype(np.float64)   # pixel's lower edge above horizon
        cov = np.clip(self.top[None, :] - bottom[:, None], 0.0, 1.0)
        cov[:, self.top < 0] = 0.0
        cov[HORIZON:, self.top >= 0] = 1.0
        return cov


def window_lights(sky, rng, lit_fraction, pitch=(7, 9), size=(3, 4), kinds=(0,), margin=4):
    """Window grid for the structures of a skyline: (H x W) brightness 0..1."""
    H, W = PANO_H, PANO_W
    rows = np.arange(H)
    above = (HORIZON - rows - 1).astype(float)
    x = np.arange(W)
    lx = (x - sky.left) % W
    ok_col = np.isin(sky.kind, kinds) & (sky.top > 12) & ((lx % pitch[0]) < size[0]) & (lx >= margin)
    wy = above[:, None] - 3
    ok = ok_col[None, :] & (wy >= 0) & ((wy % pitch[1]) < size[1]) & (above[:, None] < sky.top[None, :] - margin)
    cell_x = (lx // pitch[0]).astype(np.int64)
    cell_y = (np.maximum(wy, 0) // pitch[1]).astype(np.int64)
    h = (cell_x[None, :] * 73856093 ^ cell_y * 19349663 ^ (sky.id[None, :] + 7) * 83492791) % 1000003
    r = (h % 1000) / 1000.0
    lit = ok & (r < lit_fraction)
    level = 0.55 + 0.45 * ((h // 1000) % 97) / 96.0
    return np.where(lit, level, 0.0)


def cloud_field(d, seed, scale, cover, stretch=(1.0, 1.0), octaves=6):
    """Cloud density over the upper hemisphere from a flat cloud layer seen
    in perspective, fading out towards the horizon."""
    dx, dy, dz = d
    up = np.maximum(dy, 0.0)
    k = scale / (up + 0.1)
    u = dx * k * stretch[0] + 37.0
    v = dz * k * stretch[1] + 91.0
    n = ik.fbm2(u, v, seed, octaves=octaves, gain=0.55)
    dens = ik.smoothstep(cover, cover + 0.35, n)
    return dens * ik.smoothstep(0.0, 0.12, up), n


def sun_glow(d, theta_s, elev_s, sharp):
    sx = np.sin(theta_s) * np.cos(elev_s)
    sy = np.sin(elev_s)
    sz = np.cos(theta_s) * np.cos(elev_s)
    c = d[0] * sx + d[1] * sy + d[2] * sz
    return np.exp((c - 1.0) * sharp), c


def vgrad(elev, stops):
    """Colour gradient over elevation (radians): stops = [(elev, colour)]."""
    out = np.zeros(elev.shape + (3,))
    es = [s[0] for s in stops]
    for ch in range(3):
        out[..., ch] = np.interp(elev, es, [s[1][ch] for s in stops])
    return out


def ground(elev, near, far, seed):
    t = ik.smoothstep(0.0, -0.5, elev)
    g = ik.mix(near, far, t)
    n = ik.tile_fbm(PANO_W, PANO_H, 64, seed, octaves=4)
    return g * (1.0 + 0.15 * n[..., None])


def wet_reflection(img, gnd, strength, blur_sigma=3.0):
    """Ground below the horizon with a soft, blurred mirror image of the
    scene above it, strongest at the horizon (wet tarmac, still water)."""
    upper = ik.resize(img[:HORIZON], PANO_W // 4, HORIZON // 4)
    upper = ik.blur(upper, blur_sigma / 4.0 + 0.5, wrap=False)
    upper = ik.resize(upper, PANO_W, HORIZON)
    mirrored = upper[::-1]
    rows = np.arange(PANO_H - HORIZON)
    refl = strength * np.exp(-rows / 60.0)
    out = img.copy()
    out[HORIZON:] = gnd[HORIZON:] + mirrored * refl[:, None, None]
    return out


def make_suvilahti():
    """Dusk over an industrial yard: gas holders, stacks and sheds against an
    orange horizon and a violet sky with lit cloud banks."""
    rng = np.random.default_rng(2001)
    theta, elev, d = ik.pano_dirs(PANO_W, PANO_H)
    ts, es = 1.15, np.radians(1.5)
    glow, cosang = sun_glow(d, ts, es, 6.0)
    warm = 0.5 + 0.5 * cosang
    sky = vgrad(elev, [(-0.1, ik.rgb("ff9a4a")), (0.0, ik.rgb("ff9a4a")), (0.08, ik.rgb("f0706a")),
                       (0.3, ik.rgb("7a4c8c")), (0.8, ik.rgb("2a2c66")), (1.6, ik.rgb("141a3e"))])
    cool = vgrad(elev, [(-0.1, ik.rgb("c87a78")), (0.0, ik.rgb("c87a78")), (0.1, ik.rgb("8a5a86")),
                        (0.4, ik.rgb("463e78")), (1.6, ik.rgb("141a3e"))])
    sky = ik.mix(cool, sky, warm ** 1.5)
    sky += ik.rgb("ffb070") * (0.9 * glow)[..., None]
    sky += ik.rgb("fff0d0") * (np.exp((cosang - 1.0) * 900.0) * 1.5)[..., None]
    dens, n = cloud_field(d, 31, 1.6, 0.08, stretch=(1.0, 2.2))
    lit = ik.mix(ik.rgb("5a3a6a"), ik.rgb("ffb080"), np.clip(warm ** 2 + 0.3 * n, 0, 1))
    sky = ik.mix(sky, lit, dens * 0.85)

    far = Skyline(PANO_W)
    x = 0
    while x < PANO_W:
        w = int(rng.integers(20, 90))
        far.block(x, w, float(rng.integers(8, 34)) + (40.0 if rng.random() < 0.12 else 0.0))
        x += w
    near = Skyline(PANO_W)
    plan = ["shed", "holder", "shed", "stack", "stack", "shed", "gap", "shed", "holder", "shed",
            "stack", "shed", "gap", "holder", "shed", "shed", "stack", "shed"]
    x, i = 0, 0
    while x < PANO_W - 80:
        part = plan[i % len(plan)]
        i += 1
        if part == "holder":
            w = int(rng.integers(150, 200))
            near.dome(x + 10, w, float(rng.integers(64, 92)), 14.0, kind=1)
            x += w + 24
        elif part == "stack":
            near.block(x + 12, int(rng.integers(7, 11)), float(rng.integers(150, 240)), kind=2)
            x += 34
        elif part == "gap":
            x += int(rng.integers(20, 60))
        else:
            w = int(rng.integers(50, 150))
            h = float(rng.integers(18, 60))
            if rng.random() < 0.45:     # sawtooth shed roof
                u = np.arange(w)
                near.profile(x, w, h + 10 * ((u % 28) / 28.0), kind=0)
            else:
                near.block(x, w, h, kind=0)
            x += w
    far_cov, near_cov = far.coverage(), near.coverage()
    haze = ik.mix(ik.rgb("6a4a6a"), ik.rgb("c0706a"), warm ** 2)
    img = ik.mix(sky, haze, far_cov * 0.8)
    body = ik.mix(ik.rgb("2a1c2a"), ik.rgb("120c16"), ik.smoothstep(0.0, 0.3, elev))
    # faint vertical ribs on the gas holders catch the light
    ribs = ((np.arange(PANO_W) - near.left) % 12 < 2) & (near.kind == 1)
    body = body + (ik.rgb("5a3038") * 0.5) * (ribs[None, :] * (warm ** 2))[..., None]
    img = ik.mix(img, body, near_cov)
    win = window_lights(near, rng, 0.22, kinds=(0,))
    img += ik.rgb("ffc070") * (win * near_cov)[..., None]
    # red warning lamps on the stacks
    for c in np.nonzero((near.kind == 2) & (np.roll(near.kind, 1) != 2))[0]:
        w = int(np.sum(near.id == near.id[c]))
        cx = c + w / 2.0
        cy = HORIZON - near.top[c] - 3
        yy, xx = np.mgrid[0:PANO_H, int(cx) - 12:int(cx) + 12]
        spot = np.exp(-((xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2) / 4.0)
        img[:, xx[0] % PANO_W] += ik.rgb("ff3020") * spot[..., None]

    below = elev < 0
    gnd = ground(elev, ik.rgb("3a2a30"), ik.rgb("0c0a10"), 41)
    gnd += ik.rgb("ff9a5a") * (0.25 * np.exp(elev / 0.03) * warm)[..., None]
    img = wet_reflection(img, gnd, 0.35)
    img = np.clip(img, 0, 1)
    ik.save_jpeg("suvilahti2k.jpg", img, quality=90, subsampling=2)
    small = np.clip(ik.blur(ik.resize(img, 512, 256), 0.8, wrap=True), 0, 1)
    ik.save_jpeg("suvilahti512.jpg", small, quality=92, subsampling=0)


def make_merihaka():
    """Blue hour over the sea: a row of tall housing slabs and low islands on
    the far shore, their lights and the sky mirrored in rippled water."""
    rng = np.random.default_rng(2002)
    theta, elev, d = ik.pano_dirs(PANO_W, PANO_H)
    glow, cosang = sun_glow(d, 4.2, np.radians(-4.0), 4.0)
    sky = vgrad(elev, [(-0.1, ik.rgb("a8c8e4")), (0.0, ik.rgb("a8c8e4")), (0.1, ik.rgb("6e9ccc")),
                       (0.45, ik.rgb("2e5690")), (1.6, ik.rgb("0c1c40"))])
    sky += ik.rgb("ff9aa0") * (0.55 * glow * np.exp(-np.maximum(elev, 0) / 0.15))[..., None]
    dens, n = cloud_field(d, 57, 1.1, 0.08, stretch=(0.35, 3.0))
    sky = ik.mix(sky, ik.mix(ik.rgb("4a6a9a"), ik.rgb("e0b8c8"), np.clip(glow * 2 + 0.2, 0, 1)), dens * 0.6)

    islands = Skyline(PANO_W)
    u = (np.arange(PANO_W) + 0.5) / PANO_W
    hills = 10 + 16 * ik.fbm2(u * 8, np.full(PANO_W, 3.5), 61, octaves=4, period=(8, 8)) \
        + 8 * np.sin(u * 2 * np.pi * 3 + 1.0)
    islands.profile(0, PANO_W, np.maximum(hills, 2.0))
    town = Skyline(PANO_W)
    x = 560
    while x < 1500:
        w = int(rng.integers(26, 70))
        town.block(x, w, float(rng.integers(45, 120)) if rng.random() < 0.7 else float(rng.integers(18, 40)))
        x += w + int(rng.integers(0, 14))
    shore = np.where((np.arange(PANO_W) > 530) & (np.arange(PANO_W) < 1530), 9.0, -1.0)
    islands.top = np.maximum(islands.top, shore)
    icov, tcov = islands.coverage(), town.coverage()
    img = ik.mix(sky, ik.rgb("30405e"), icov * 0.85)
    img = ik.mix(img, ik.mix(ik.rgb("1c2438"), ik.rgb("101626"), ik.smoothstep(0, 0.3, elev)), tcov)
    win = window_lights(town, rng, 0.45, pitch=(6, 7), size=(3, 3))
    img += ik.rgb("ffd890") * (win * tcov)[..., None]

    # Sea: mirror the scene above the horizon with ripples that grow towards the viewer.
    upper = img[:HORIZON].copy()
    rows = np.arange(PANO_H)
    depth = np.maximum(rows - HORIZON + 0.5, 0.5)                 # pixels below the horizon
    dist = 1.0 / np.sin(np.radians(depth * 180.0 / PANO_H))     # distance along the water
    xs = (np.arange(PANO_W) + 0.5) / PANO_W * 256
    wave = ik.fbm2(xs[None, :] * np.ones((PANO_H, 1)), (dist[:, None] * 0.6) * np.ones((1, PANO_W)),
                   71, octaves=4, period=(256, 4096))
    src = (HORIZON - 1 - (rows[:, None] - HORIZON)) + wave * depth[:, None] * 0.35
    src = np.clip(np.rint(src), 0, HORIZON - 1).astype(int)
    shift = np.rint(wave * 3).astype(int)
    cols = (np.arange(PANO_W)[None, :] + shift) % PANO_W
    refl = upper[src, cols]
    fres = 0.02 + 0.98 * (1 - np.sin(np.radians(depth * 180.0 / PANO_H))) ** 5
    water = ik.mix(ik.rgb("06182a"), refl * 0.9, np.clip(fres * 1.1, 0, 1)[:, None] * np.ones((1, PANO_W)))
    below = (rows >= HORIZON)[:, None]
    img = np.where(below[..., None], water, img)
    ik.save_jpeg("merihaka2k.jpg", np.clip(img, 0, 1), quality=90, subsampling=2)


def make_kaapeli():
    """Night over a long factory block: stars, a hazy moon, city glow along
    the horizon and rows of lit windows."""
    rng = np.random.default_rng(2003)
    theta, elev, d = ik.pano_dirs(PANO_W, PANO_H)
    sky = vgrad(elev, [(-0.1, ik.rgb("2a2a40")), (0.0, ik.rgb("2a2a40")), (0.12, ik.rgb("141c34")),
                       (0.5, ik.rgb("070c1e")), (1.6, ik.rgb("03050d"))])
    band = 0.5 + 0.5 * ik.fbm2(np.cos(theta) * 2 + 5, np.sin(theta) * 2 + 5, 81, octaves=3)
    sky += ik.rgb("ff8a3a") * (0.5 * np.exp(-np.maximum(elev, 0) / 0.05) * band)[..., None]
    mg, mc = sun_glow(d, 5.1, np.radians(28.0), 60.0)
    sky += ik.rgb("9ab0d8") * (0.35 * mg)[..., None]
    dens, n = cloud_field(d, 93, 1.3, 0.1, stretch=(1.0, 1.8))
    sky = ik.mix(sky, ik.rgb("1e2232") + ik.rgb("40485a") * mg[..., None] * 2, dens * 0.7)

    # stars: a few thousand points, fainter towards the horizon, hidden by cloud
    stars = np.zeros((PANO_H, PANO_W))
    n_st = 4000
    zs = rng.uniform(0.05, 1.0, n_st)            # uniform over the sphere cap
    ths = rng.uniform(0, 2 * np.pi, n_st)
    mag = rng.power(0.35, n_st)
    px = ths / (2 * np.pi) * PANO_W
    py = (np.pi / 2 - np.arcsin(zs)) / np.pi * PANO_H
    for ox in (-1, 0, 1):
        for oy in (-1, 0, 1):
            xi = (np.floor(px).astype(int) + ox) % PANO_W
            yi = np.clip(np.floor(py).astype(int) + oy, 0, PANO_H - 1)
            wgt = np.exp(-((xi + 0.5 - px + (ox * 0)) ** 2 + (yi + 0.5 - py) ** 2) / 0.45)
            np.add.at(stars, (yi, xi), mag * wgt)
    stars *= (1 - dens) * ik.smoothstep(0.02, 0.3, elev)
    sky += np.clip(stars, 0, 1.2)[..., None] * ik.rgb("e8eeff")
    # the moon: a disc with soft maria
    moon = np.exp((mc - 1.0) * 2.0e5)
    disc = ik.smoothstep(0.99955, 0.99962, mc)
    maria = 0.85 + 0.15 * ik.fbm2(d[0] * 300, d[2] * 300, 97, octaves=3)
    sky = ik.mix(sky, ik.rgb("f4f0e4") * maria[..., None], disc)
    sky += ik.rgb("c8d4f0") * (0.2 * moon)[..., None]

    city = Skyline(PANO_W)
    x = 0
    factory = (300, 620)
    while x < PANO_W:
        if x <= factory[0] < x + 200:
            x = factory[0]
            city.block(x, factory[1], 72.0, kind=0)
            city.block(x + 80, 12, 190.0, kind=2)      # the tall stack
            x += factory[1] + 10
            continue
        w = int(rng.integers(30, 110))
        city.block(x, w, float(rng.integers(14, 64)), kind=0 if rng.random() < 0.6 else 3)
        x += w + int(rng.integers(0, 30))
    cov = city.coverage()
    body = ik.mix(ik.rgb("141420"), ik.rgb("07070c"), ik.smoothstep(0, 0.3, elev))
    img = ik.mix(sky, body, cov)
    win = window_lights(city, rng, 0.35, pitch=(9, 12), size=(5, 6), kinds=(0,))
    tint = np.where((np.arange(PANO_W) % 3 == 0)[None, :], 1.0, 0.0)
    img += ik.mix(ik.rgb("ffb860"), ik.rgb("c8dcff"), tint * 0.6) * (win * cov)[..., None]
    below = elev < 0
    gnd = ground(elev, ik.rgb("1a1418"), ik.rgb("050508"), 99)
    # street lamps along the ground just below the skyline
    lamps = np.zeros(PANO_W)
    lamps[(np.arange(PANO_W) % 37) == 5] = 1.0
    lamp = np.exp(-((np.arange(PANO_H)[:, None] - (HORIZON + 4)) ** 2) / 2.0) * ik.blur(lamps[None, :], 1.0, wrap=True)
    gnd += ik.rgb("ffa040") * (0.6 * np.exp(elev / 0.02))[..., None] * 0.3
    img = wet_reflection(img, gnd, 0.3)
    img += ik.rgb("ffc070") * (lamp * 4)[..., None]
    ik.save_jpeg("kaapeli2k.jpg", np.clip(img, 0, 1), quality=90, subsampling=2)


# ================================================================ sphere map

def make_sphere_map():
    """Mirror-ball view of a studio: a softbox overhead, a bright horizon,
    a dark floor and two coloured rim lights. Stored upright (image top =
    reflections pointing up): for a view-space reflection r,
    m = 2 sqrt(rx^2 + ry^2 + (rz + 1)^2), the texel is (rx/m + 0.5, 0.5 - ry/m)."""
    n = 512
    c = (np.arange(n) + 0.5) / n * 2 - 1
    X, Y = np.meshgrid(c, -c)
    rr = X * X + Y * Y
    Z = np.sqrt(np.clip(1 - rr, 0, 1))
    # reflect the view ray (0, 0, -1) about the normal
    rx, ry, rz = 2 * Z * X, 2 * Z * Y, 2 * Z * Z - 1
    # outside the disc the reflection is straight back
    outside = rr >= 1
    rx, ry, rz = np.where(outside, 0, rx), np.where(outside, 0, ry), np.where(outside, -1, rz)
    el = np.arcsin(np.clip(ry, -1, 1))
    env = vgrad(el, [(-1.6, ik.rgb("0a0a10")), (-0.3, ik.rgb("1c1a22")), (-0.02, ik.rgb("4a4650")),
                     (0.0, ik.rgb("d8dce8")), (0.06, ik.rgb("8a96b0")), (0.6, ik.rgb("3a4460")),
                     (1.6, ik.rgb("20263a"))])
    # softbox: a rounded rectangle above and in front
    az = np.arctan2(rx, rz)
    box = ik.smoothstep(0.08, 0.0, np.abs(az - 0.0) - 0.55) * ik.smoothstep(0.06, 0.0, np.abs(el - 0.95) - 0.3)
    env = env + ik.rgb("ffffff") * (1.6 * box)[..., None]
    def lamp(azc, elc, col, k):
        dot = np.cos(el) * np.cos(elc) * np.cos(az - azc) + np.sin(el) * np.sin(elc)
        return col * (np.exp((dot - 1) * k))[..., None]
    env = env + lamp(1.9, 0.15, ik.rgb("40c8ff"), 14) + lamp(-2.0, 0.25, ik.rgb("ff7a30"), 12)
    env = env + lamp(3.1, 0.4, ik.rgb("ffffff"), 40) * 0.6
    ik.save_jpeg("spherical.jpg", np.clip(env, 0, 1), quality=94, subsampling=0, dither_seed=5)


# ================================================================ greetings

def make_greetings():
    """128 x 128 white-on-black cards, one per greeted group: the name fitted
    across the card between two hairlines. Nothing else: the corridor's halo
    lights up every mark on a card."""
    ss = 4
    n = 128 * ss
    for g, name in enumerate(GREETINGS):
        canvas = np.zeros((n, n))
        cov, size = ik.fit_text(name.upper(), "sans_cond_bold", 114 * ss, 40 * ss, tracking=0.04)
        x0, y0, w, h = ik.paste_max(canvas, cov, n / 2, n / 2)
        img = Image.fromarray(np.uint8(canvas * 255), "L")
        dr = ImageDraw.Draw(img)
        for yl in (y0 - 14 * ss, y0 + h + 13 * ss):
            dr.rectangle([n / 2 - 26 * ss, yl, n / 2 + 26 * ss - 1, yl + 2 * ss - 1], fill=170)
        a = ik.box_reduce(np.asarray(img, dtype=np.float64) / 255.0, ss)
        ik.save_jpeg("greets_%s.jpg" % name, a, quality=95, subsampling=0)


# ================================================================ bricks

def brick_layout(n=1024, courses=16, per_row=4, joint=5):
    """Running bond tile: per-pixel brick id and signed distance (pixels)
    from the brick's edge (negative in the mortar)."""
    y, x = np.mgrid[0:n, 0:n]
    ch = n // courses
    bw = n // per_row
    row = y // ch
    xs = (x + (row % 2) * (bw // 2)) % n
    col = xs // bw
    lx = xs % bw + 0.5
    ly = y % ch + 0.5
    ex = np.minimum(lx, bw - lx) - joint
    ey = np.minimum(ly, ch - ly) - joint
    ident = row * per_row + col
    # rounded inner corners
    inside = np.minimum(ex, ey)
    corner = (ex < 4) & (ey < 4) & (ex > -joint) & (ey > -joint)
    rc = 4 - np.sqrt(np.maximum(4 - ex, 0) ** 2 + np.maximum(4 - ey, 0) ** 2)
    edge = np.where(corner, np.minimum(inside, rc), inside)
    return ident, edge, lx / bw, ly / ch


def make_bricks():
    n = 1024
    rng = np.random.default_rng(4004)
    ident, edge, u, v = brick_layout(n)
    nb = int(ident.max()) + 1
    chip = ik.tile_fbm(n, n, 24, seed=401, octaves=4)
    edge = edge + 2.6 * chip                     # chipped, irregular arrises
    tilt_x = rng.normal(0, 0.05, nb)[ident]
    tilt_y = rng.normal(0, 0.05, nb)[ident]
    base = rng.uniform(0.86, 0.97, nb)[ident]
    face = base + tilt_x * (u - 0.5) + tilt_y * (v - 0.5)
    rough = ik.tile_fbm(n, n, 48, seed=402, octaves=5)
    d1, d2, _ = ik.worley_tile(n, n, 40, seed=403)
    pits = ik.smoothstep(0.16, 0.0, d1) * (rng.random(40 * 40)[_] < 0.35)
    face = face + 0.035 * rough - 0.12 * pits
    bevel = ik.smoothstep(-1.0, 7.0, edge)
    mortar = 0.18 + 0.05 * ik.tile_fbm(n, n, 128, seed=404, octaves=3)
    height = mortar * (1 - bevel) + face * bevel
    height = ik.blur(height, 0.7, wrap=True)
    lo, hi = height.min(), height.max()
    height = (height - lo) / (hi - lo)
    ik.save_jpeg("bricks_cb_DISP.jpg", height, quality=95, subsampling=0)

    # Normal map of exactly that height field (tangent space, x right, y up
    # the picture, z out of the wall), wrapping at the edges.
    k = BRICK_DEPTH_TEXELS
    dhdx = (np.roll(height, -1, 1) - np.roll(height, 1, 1)) * 0.5 * k
    dhdy = (np.roll(height, -1, 0) - np.roll(height, 1, 0)) * 0.5 * k
    nx, ny, nz = -dhdx, dhdy, np.ones_like(height)
    ln = np.sqrt(nx * nx + ny * ny + nz * nz)
    nrm = np.stack([nx / ln, ny / ln, nz / ln], axis=2) * 0.5 + 0.5
    ik.save_jpeg("bricks_cb_NRM.jpg", nrm, quality=95, subsampling=0)

    # Colour: fired-clay palette per brick, mottling, speckle, sooty arrises,
    # sandy mortar and occlusion in the joints.
    palette = np.array([ik.rgb(h) for h in ("9c4a32", "a8553a", "8a3c2a", "b0623f", "7a3426",
                                             "94503a", "6a3a30", "b86c48")])
    pick = rng.integers(0, len(palette), nb)
    bc = palette[pick][ident] * rng.uniform(0.85, 1.1, nb)[ident][..., None]
    mott = ik.tile_fbm(n, n, 16, seed=405, octaves=5)
    bc = bc * (1 + 0.25 * mott[..., None])
    speck = (ik.tile_fbm(n, n, 256, seed=406, octaves=2) > 0.32)
    bc = ik.mix(bc, ik.rgb("2a1a16"), speck * 0.6)
    bc = bc * (1 - 0.35 * ik.smoothstep(8.0, 0.0, edge))[..., None]
    mc = ik.rgb("a49c8c") * (1 + 0.25 * ik.tile_fbm(n, n, 160, seed=407, octaves=3))[..., None]
    col = ik.mix(mc, bc, bevel)
    ao = np.clip(1 - 2.2 * (ik.blur(height, 6.0, wrap=True) - height), 0.3, 1.0)
    grime = 0.85 + 0.15 * ik.tile_fbm(n, n, 4, seed=408, octaves=3)
    col = col * ao[..., None] * grime[..., None]
    ik.save_jpeg("bricks_cb_COLOR.jpg", np.clip(col, 0, 1), quality=92, subsampling=0)


# ================================================================ tunnel and worm

def make_tunnel():
    """Lining of the square tunnel: s runs once round the four walls (edges
    at s = 0, 1/4, 1/2, 3/4), t once along its length. Concrete panels, a
    structural rib every quarter of the length and a light strip down the
    middle of each wall. Tiles in both directions."""
    n = 1024
    y, x = np.mgrid[0:n, 0:n].astype(np.float64)
    fx = x % 256                      # position across a wall
    stains = ik.tile_fbm(n, n, 12, seed=601, octaves=6)
    grain = ik.tile_fbm(n, n, 200, seed=602, octaves=2)
    base = ik.mix(ik.rgb("5a646c"), ik.rgb("7c848a"), 0.5 + 0.8 * stains)[...] * (1 + 0.08 * grain)[..., None]
    # panels: three across a wall, sixteen along the tunnel
    pcol = np.floor(fx / (256 / 3))
    prow = np.floor(y / 64)
    rng = np.random.default_rng(606)
    tone = rng.uniform(0.88, 1.08, (16, 12))[prow.astype(int), (pcol + 3 * (x // 256)).astype(int)]
    base = base * tone[..., None]
    jx = np.minimum(fx % (256 / 3), (256 / 3) - fx % (256 / 3))
    jy = np.minimum(y % 64, 64 - y % 64)
    joint = ik.smoothstep(2.5, 0.5, np.minimum(jx, jy))
    base = base * (1 - 0.55 * joint)[..., None]
    # corner seams where two walls meet
    cd = np.minimum(fx, 256 - fx)
    base = base * (1 - 0.6 * ik.smoothstep(6, 0, cd))[..., None]
    # ribs across the tunnel every 256 texels, with bolt heads
    ry = np.abs(((y + 128) % 256) - 128)
    rib = ik.smoothstep(14, 11, ry)
    ribc = ik.mix(ik.rgb("2c3036"), ik.rgb("4a5058"), ik.smoothstep(11, 0, ry))
    base = ik.mix(base, ribc, rib)
    bolt = ik.smoothstep(3.2, 2.0, np.hypot((fx % 32) - 16, ry - 0.0 + 0.0 * fx)) * rib
    base = base + 0.25 * bolt[..., None]
    # light strips down the middle of each wall, broken at the ribs
    sx = np.abs(fx - 128)
    strip = ik.smoothstep(7, 5, sx) * ik.smoothstep(14, 20, ry)
    spill = np.exp(-sx / 28.0) * ik.smoothstep(12, 40, ry)
    base = base * (1 + 0.9 * spill)[..., None] + ik.rgb("fff2d8") * strip[..., None]
    ik.save_jpeg("tunneli_cyl.jpg", np.clip(base, 0, 1), quality=92, subsampling=0)


def make_wormtex():
    """Tiling worm skin: overlapping glossy scales with an oily sheen."""
    n = 512
    d1, d2, ids = ik.worley_tile(n, n, 12, seed=701)
    rng = np.random.default_rng(702)
    hue = rng.random(12 * 12)[ids]
    ridge = ik.smoothstep(0.0, 0.12, d2 - d1)
    dome = np.clip(1 - d1 * 1.5, 0, 1)
    c1 = ik.mix(ik.rgb("3a1848"), ik.rgb("1c4a40"), hue)
    c2 = ik.mix(ik.rgb("c070a0"), ik.rgb("70d0a8"), hue)
    col = ik.mix(c1, c2, dome ** 1.5)
    col = col * (0.25 + 0.75 * ridge)[..., None]
    y, x = np.mgrid[0:n, 0:n]
    sheen = ik.smoothstep(0.55, 0.95, dome) * ridge
    col = col + ik.rgb("fff0ff") * (0.35 * sheen ** 3)[..., None]
    col = col * (1 + 0.1 * ik.tile_fbm(n, n, 32, seed=703, octaves=3))[..., None]
    ik.save_jpeg("wormtex.jpg", np.clip(col, 0, 1), quality=92, subsampling=0)


# ================================================================ relief vignette

def make_vignette2():
    """Multiplied over the 512 x 512 relief image: white core, smooth round
    fall-off reaching black before the edges, so the point relief fades out."""
    n = 512
    c = (np.arange(n) + 0.5) / n * 2 - 1
    x, y = np.meshgrid(c, c)
    r = np.sqrt(x * x + y * y)
    val = ik.smoothstep(0.98, 0.45, r) ** 1.4
    ik.save_jpeg("vignette2.jpg", val, quality=95, dither_seed=77)


def main():
    make_suvilahti()
    make_merihaka()
    make_kaapeli()
    make_sphere_map()
    make_greetings()
    make_bricks()
    make_tunnel()
    make_wormtex()
    make_vignette2()


if __name__ == "__main__":
    import sys
    names = sys.argv[1:]
    if names:
        for nm in names:
            globals()["make_" + nm]()
    else:
        main()
