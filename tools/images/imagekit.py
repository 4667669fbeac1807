"""Shared helpers for the image generators: JPEG output, lettering, noise and
equirectangular panorama grids.

Every generator works on float arrays in 0..1 (H x W or H x W x 3) and hands
them to save_jpeg, which always writes a three-component baseline JPEG.
Everything is deterministic: noise comes from numpy generators with fixed seeds.
"""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype"
FONTS = {
    "sans": FONT_DIR + "/dejavu/DejaVuSans.ttf",
    "sans_bold": FONT_DIR + "/dejavu/DejaVuSans-Bold.ttf",
    "sans_light": FONT_DIR + "/dejavu/DejaVuSans-ExtraLight.ttf",
    "sans_cond": FONT_DIR + "/dejavu/DejaVuSansCondensed.ttf",
    "sans_cond_bold": FONT_DIR + "/dejavu/DejaVuSansCondensed-Bold.ttf",
    "serif_bold": FONT_DIR + "/dejavu/DejaVuSerif-Bold.ttf",
    "mono_bold": FONT_DIR + "/dejavu/DejaVuSansMono-Bold.ttf",
    "lib_sans": FONT_DIR + "/liberation2/LiberationSans-Regular.ttf",
    "lib_sans_bold": FONT_DIR + "/liberation2/LiberationSans-Bold.ttf",
    "lib_serif": FONT_DIR + "/liberation2/LiberationSerif-Regular.ttf",
}

# Engine-wide value of pi; angles that must agree with the engine's meshes use it.
VORN_PI = 3.141582653589793


def data_path(name):
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    return os.path.join(root, "data", name)


# ---------------------------------------------------------------- output

def to_u8(img, dither_seed=None):
    """Float 0..1 image to uint8 RGB (grey images are repeated on 3 channels).
    With a seed, adds +-1/2 LSB triangular dither against banding."""
    a = np.asarray(img, dtype=np.float64)
    if a.ndim == 2:
        a = np.repeat(a[:, :, None], 3, axis=2)
    a = a * 255.0
    if dither_seed is not None:
        rng = np.random.default_rng(dither_seed)
        a = a + (rng.random(a.shape[:2]) - rng.random(a.shape[:2]))[:, :, None] * 0.5
    return np.clip(np.rint(a), 0, 255).astype(np.uint8)


def save_jpeg(name, img, quality=94, subsampling=0, dither_seed=None):
    """Writes data/<name> as a baseline three-component JPEG.
    subsampling 0 is 4:4:4 (lettering, masks), 2 is 4:2:0 (photographic)."""
    arr = img if (isinstance(img, np.ndarray) and img.dtype == np.uint8 and img.ndim == 3) \
        else to_u8(img, dither_seed)
    path = data_path(name)
    Image.fromarray(arr, "RGB").save(path, "JPEG", quality=quality,
                                     subsampling=subsampling, optimize=True,
                                     progressive=False)
    return path


# ---------------------------------------------------------------- maths

def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    """Linear blend; a per-pixel weight t is spread over colour channels
    when a or b is a colour (a 3-vector or an image with one more axis)."""
    t = np.asarray(t)
    if t.ndim > 0 and any(np.ndim(c) == 1 or np.ndim(c) == t.ndim + 1 for c in (a, b)):
        t = t[..., None]
    return a * (1.0 - t) + b * t


def rgb(hexstr):
    hexstr = hexstr.lstrip("#")
    return np.array([int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4)])


def resize(arr, w, h):
    """Area-correct resize of a float image (2D or 3-channel) with Lanczos."""
    arr = np.asarray(arr, dtype=np.float32)
    if arr.ndim == 2:
        return np.asarray(Image.fromarray(arr, "F").resize((w, h), Image.LANCZOS))
    return np.stack([resize(arr[:, :, c], w, h) for c in range(arr.shape[2])], axis=2)


def box_reduce(arr, f):
    """Averages f x f blocks (supersampling resolve)."""
    h, w = arr.shape[0] // f, arr.shape[1] // f
    a = arr[:h * f, :w * f]
    return a.reshape(h, f, w, f, *a.shape[2:]).mean(axis=(1, 3))


def blur(arr, sigma, wrap=False):
    """Separable Gaussian blur; wrap=True keeps a tiling image seamless."""
    if sigma <= 0:
        return arr
    r = int(3 * sigma + 1)
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    out = np.asarray(arr, dtype=np.float64)
    for axis in (0, 1):
        if wrap:
            acc = np.zeros_like(out)
            for i, w in enumerate(k):
                acc += w * np.roll(out, i - r, axis=axis)
        else:
            pad = [(0, 0)] * out.ndim
            pad[axis] = (r, r)
            p = np.pad(out, pad, mode="edge")
            acc = np.zeros_like(out)
            n = out.shape[axis]
            for i, w in enumerate(k):
                sl = [slice(None)] * out.ndim
                sl[axis] = slice(i, i + n)
                acc += w * p[tuple(sl)]
        out = acc
    return out


# ---------------------------------------------------------------- noise

def _fade(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


def perlin2(x, y, seed, period=(256, 256)):
    """2D gradient noise, about -0.7..0.7. The lattice repeats every period
    cells, so sampling x over [0, period) gives a seamless tile."""
    px, py = period
    rng = np.random.default_rng(seed)
    ang = rng.uniform(0.0, 2.0 * np.pi, (py, px))
    gx, gy = np.cos(ang), np.sin(ang)
    xi = np.floor(x).astype(np.int64)
    yi = np.floor(y).astype(np.int64)
    xf = x - xi
    yf = y - yi
    x0, x1 = xi % px, (xi + 1) % px
    y0, y1 = yi % py, (yi + 1) % py

    def dot(iy, ix, dx, dy):
        return gx[iy, ix] * dx + gy[iy, ix] * dy

    n00 = dot(y0, x0, xf, yf)
    n10 = dot(y0, x1, xf - 1.0, yf)
    n01 = dot(y1, x0, xf, yf - 1.0)
    n11 = dot(y1, x1, xf - 1.0, yf - 1.0)
    u, v = _fade(xf), _fade(yf)
    return (n00 * (1 - u) + n10 * u) * (1 - v) + (n01 * (1 - u) + n11 * u) * v


def fbm2(x, y, seed, octaves=5, lacunarity=2, gain=0.5, period=(256, 256)):
    """Fractal sum of perlin2. With integer lacunarity and a period, every
    octave tiles on the same domain."""
    total = np.zeros(np.broadcast(x, y).shape)
    amp, norm = 1.0, 0.0
    f = 1
    for o in range(octaves):
        total += amp * perlin2(x * f, y * f, seed + 977 * o,
                               (period[0] * f, period[1] * f))
        norm += amp
        amp *= gain
        f *= lacunarity
    return total / norm


def tile_grid(w, h, cells_x, cells_y):
    """Noise coordinates for a w x h tile with cells_x x cells_y lattice cells."""
    x = (np.arange(w) + 0.5) / w * cells_x
    y = (np.arange(h) + 0.5) / h * cells_y
    return np.meshgrid(x, y)


def tile_fbm(w, h, cells, seed, octaves=5, gain=0.5):
    """Seamless fBm over a w x h tile with `cells` base lattice cells per axis
    (scaled on the longer axis so cells stay square)."""
    cx = max(1, round(cells * w / max(w, h)))
    cy = max(1, round(cells * h / max(w, h)))
    x, y = tile_grid(w, h, cx, cy)
    return fbm2(x, y, seed, octaves=octaves, gain=gain, period=(cx, cy))


def worley_tile(w, h, cells, seed):
    """Seamless cellular noise: distances to the nearest and second nearest
    feature point (in cell units) and the nearest point's cell id."""
    rng = np.random.default_rng(seed)
    pts = rng.random((cells, cells, 2))
    x, y = tile_grid(w, h, cells, cells)
    xi = np.floor(x).astype(int)
    yi = np.floor(y).astype(int)
    d1 = np.full(x.shape, 9.0)
    d2 = np.full(x.shape, 9.0)
    ids = np.zeros(x.shape, dtype=np.int64)
    for oy in (-1, 0, 1):
        for ox in (-1, 0, 1):
            cx = xi + ox
            cy = yi + oy
            p = pts[cy % cells, cx % cells]
            dx = cx + p[..., 0] - x
            dy = cy + p[..., 1] - y
            d = np.sqrt(dx * dx + dy * dy)
            cid = (cy % cells) * cells + (cx % cells)
            closer = d < d1
            d2 = np.where(closer, d1, np.minimum(d2, d))
            ids = np.where(closer, cid, ids)
            d1 = np.where(closer, d, d1)
    return d1, d2, ids


# ---------------------------------------------------------------- lettering

def text_coverage(text, font, size, tracking=0.0):
    """Anti-aliased coverage (float 0..1) of one line of text, cropped to its
    ink. tracking adds that fraction of the size between letters."""
    f = ImageFont.truetype(FONTS.get(font, font), size)
    pad = size
    if tracking == 0.0:
        w = int(f.getlength(text)) + 2 * pad
        img = Image.new("L", (w, size * 2 + 2 * pad), 0)
        ImageDraw.Draw(img).text((pad, pad), text, font=f, fill=255)
    else:
        adv = [f.getlength(c) for c in text]
        w = int(sum(adv) + tracking * size * (len(text) - 1)) + 2 * pad
        img = Image.new("L", (w, size * 2 + 2 * pad), 0)
        d = ImageDraw.Draw(img)
        x = float(pad)
        for c, a in zip(text, adv):
            d.text((x, pad), c, font=f, fill=255)
            x += a + tracking * size
    box = img.getbbox()
    return np.asarray(img.crop(box), dtype=np.float64) / 255.0


def fit_text(text, font, max_w, max_h, tracking=0.0, start=400):
    """Largest size whose ink fits max_w x max_h; returns (coverage, size)."""
    size = start
    while size > 4:
        cov = text_coverage(text, font, size, tracking)
        if cov.shape[1] <= max_w and cov.shape[0] <= max_h:
            return cov, size
        size = int(size * 0.96)
    raise ValueError("text does not fit: " + text)


def paste_max(canvas, cov, cx, cy):
    """Places coverage centred on (cx, cy) into canvas with max(); the ink
    must lie fully inside the canvas."""
    h, w = cov.shape
    x0 = int(round(cx - w / 2.0))
    y0 = int(round(cy - h / 2.0))
    assert x0 >= 0 and y0 >= 0 and x0 + w <= canvas.shape[1] and y0 + h <= canvas.shape[0], \
        "lettering would be clipped"
    region = canvas[y0:y0 + h, x0:x0 + w]
    np.maximum(region, cov, out=region)
    return (x0, y0, w, h)


def dilate(cov, r):
    """Grey dilation by a square of radius r pixels."""
    out = cov.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            out = np.maximum(out, np.roll(np.roll(cov, dy, 0), dx, 1))
    return out


# ---------------------------------------------------------------- panoramas

def pano_dirs(w, h):
    """Per-pixel view directions of an equirectangular panorama laid out as
    the engine's sphere mesh maps it: column s = k/segments is the angle
    theta = 2*pi*s around y, row t = 0 (top) is the +y pole, and a direction
    is (sin theta sin phi, cos phi, sin phi cos theta) with phi = pi*t.
    Returns theta, elevation (radians, +pi/2 at the top) and (dx, dy, dz)."""
    s = (np.arange(w) + 0.5) / w
    t = (np.arange(h) + 0.5) / h
    theta = s * 2.0 * np.pi
    phi = t * np.pi
    th, ph = np.meshgrid(theta, phi)
    dx = np.sin(th) * np.sin(ph)
    dy = np.cos(ph)
    dz = np.sin(ph) * np.cos(th)
    return th, np.pi / 2 - ph, (dx, dy, dz)
