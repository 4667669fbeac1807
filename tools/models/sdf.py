"""Signed distance primitives and blends for the show's models.

Every function works elementwise on numpy arrays: a point set is a tuple (x, y, z) of arrays
of one shape (a whole grid or a list of vertices), and a distance field is a function from
such a tuple to an array of signed distances, negative inside.
"""
import numpy as np


def vec(p):
    return tuple(np.asarray(c, dtype=np.float64) for c in p)


def length(x, y, z):
    return np.sqrt(x * x + y * y + z * z)


# ---------------------------------------------------------------- primitives

def sphere(p, centre, radius):
    x, y, z = p
    return length(x - centre[0], y - centre[1], z - centre[2]) - radius


def ellipsoid(p, centre, radii):
    """Approximate distance to an axis-aligned ellipsoid (exact on the axes, a bound elsewhere)."""
    x = (p[0] - centre[0]) / radii[0]
    y = (p[1] - centre[1]) / radii[1]
    z = (p[2] - centre[2]) / radii[2]
    k0 = length(x, y, z)
    k1 = length(x / radii[0], y / radii[1], z / radii[2])
    return k0 * (k0 - 1.0) / np.maximum(k1, 1e-9)


def round_box(p, centre, half, rounding):
    qx = np.abs(p[0] - centre[0]) - (half[0] - rounding)
    qy = np.abs(p[1] - centre[1]) - (half[1] - rounding)
    qz = np.abs(p[2] - centre[2]) - (half[2] - rounding)
    outside = length(np.maximum(qx, 0), np.maximum(qy, 0), np.maximum(qz, 0))
    inside = np.minimum(np.maximum(qx, np.maximum(qy, qz)), 0)
    return outside + inside - rounding


def capsule(p, a, b, ra, rb=None):
    """Segment a-b swept by a radius that runs linearly from ra at a to rb at b."""
    if rb is None:
        rb = ra
    bx, by, bz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    px, py, pz = p[0] - a[0], p[1] - a[1], p[2] - a[2]
    h = np.clip((px * bx + py * by + pz * bz) / (bx * bx + by * by + bz * bz), 0.0, 1.0)
    return length(px - bx * h, py - by * h, pz - bz * h) - (ra + (rb - ra) * h)


def cylinder_y(p, centre, radius, half_height, rounding=0.0):
    """Upright cylinder with rounded rims."""
    dr = length(p[0] - centre[0], 0.0, p[2] - centre[2]) - (radius - rounding)
    dy = np.abs(p[1] - centre[1]) - (half_height - rounding)
    outside = np.sqrt(np.maximum(dr, 0) ** 2 + np.maximum(dy, 0) ** 2)
    return outside + np.minimum(np.maximum(dr, dy), 0) - rounding


def torus_y(p, centre, major, minor):
    x, y, z = p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]
    return length(np.sqrt(x * x + z * z) - major, y, 0.0) - minor


def plane(p, normal, offset):
    """Half-space n.p <= offset (n unit length)."""
    return p[0] * normal[0] + p[1] * normal[1] + p[2] * normal[2] - offset


# ---------------------------------------------------------------- blends

def smin(a, b, k):
    """Smooth union: min(a, b) with a fillet of width k."""
    if k <= 0:
        return np.minimum(a, b)
    h = np.maximum(k - np.abs(a - b), 0.0) / k
    return np.minimum(a, b) - h * h * k * 0.25


def smax(a, b, k):
    return -smin(-a, -b, k)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def sunion(k, *ds):
    out = ds[0]
    for d in ds[1:]:
        out = smin(out, d, k)
    return out


def subtract(a, b, k=0.0):
    """a with b carved out, with a fillet of width k."""
    return smax(a, -b, k)


# ---------------------------------------------------------------- transforms of points

def translate(p, offset):
    return (p[0] - offset[0], p[1] - offset[1], p[2] - offset[2])


def rotate_x(p, angle):
    c, s = np.cos(angle), np.sin(angle)
    return (p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2])


def rotate_y(p, angle):
    c, s = np.cos(angle), np.sin(angle)
    return (c * p[0] - s * p[2], p[1], s * p[0] + c * p[2])


def rotate_z(p, angle):
    c, s = np.cos(angle), np.sin(angle)
    return (c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2])


def mirror_x(p):
    """Folds space onto x >= 0, so features built on one side appear on both."""
    return (np.abs(p[0]), p[1], p[2])


def twist_y(p, rate):
    """Turns each horizontal slice by rate * y radians."""
    a = rate * p[1]
    c, s = np.cos(a), np.sin(a)
    return (c * p[0] - s * p[2], p[1], s * p[0] + c * p[2])


def rotation_matrix(axis, angle):
    """Rotation about a unit axis (right-handed), as a 3x3 matrix applied to column vectors."""
    x, y, z = np.asarray(axis, dtype=np.float64) / np.linalg.norm(axis)
    c, s = np.cos(angle), np.sin(angle)
    t = 1 - c
    return np.array([[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
                     [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
                     [t * x * z - s * y, t * y * z + s * x, t * z * z + c]])
