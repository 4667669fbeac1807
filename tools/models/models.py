"""The show's four models as signed distance fields, meshed and written to OBJ.

  zembolo   a ribbed trefoil knot around a fluted seed pod, radius about 17, for the particle cloud
  raskolo   a sculpted alien head (big cranium, almond eyes), bounding box centred on the origin
  belmorlo  a helmeted robot head (visor, lenses, ear discs, fin), the same size as raskolo
  fingerlo  an open right hand on a cuffed wrist, radius about 85, for the tumbling relief

y is up and the models face +z (towards an orbit camera at angle 0); the loader reads the
files without swapping axes. Usage: models.py OUTPUT_DIR [NAME ...]
"""
import os
import sys
import time

import numpy as np

import mesh
import sdf
from sdf import capsule, ellipsoid, mirror_x, round_box, smax, smin, sphere, subtract


# ---------------------------------------------------------------- zembolo: knot sculpture

KNOT_R = 10.0      # distance of the knot's core circle from the axis
KNOT_A = 3.5       # how far the knot winds around that circle
KNOT_LIFT = 5.0    # how far it rises and falls
KNOT_P, KNOT_Q = 2, 3


def zembolo(p):
    x, y, z = p
    rho = np.sqrt(x * x + z * z)
    phi = np.arctan2(z, x)
    knot = None
    for k in range(KNOT_P):
        # The knot crosses the half-plane of angle phi once per turn around the axis.
        t = (phi + 2 * np.pi * k) / KNOT_P
        cr = KNOT_R + KNOT_A * np.cos(KNOT_Q * t)
        cy = KNOT_LIFT * np.sin(KNOT_Q * t)
        dr, dy = rho - cr, y - cy
        around = np.arctan2(dy, dr)
        radius = (2.3 + 0.55 * np.sin(4 * t + 0.7) + 0.3 * np.sin(9 * t)
                  + 0.16 * np.sin(7 * around + 10 * t))
        d = np.sqrt(dr * dr + dy * dy) - radius
        knot = d if knot is None else np.minimum(knot, d)

    # Seed pod in the middle: a fluted, twisted spindle.
    q = sdf.twist_y(p, 0.5)
    flutes = 0.3 * np.cos(6 * np.arctan2(q[2], q[0]))
    pod = ellipsoid(q, (0, 0, 0), (2.5, 10.5, 2.5)) + flutes * np.clip(1.0 - np.abs(y) / 10.5, 0, 1) * 0.8
    # Tendrils from the pod to the three innermost turns of the knot.
    tendrils = None
    for k in range(3):
        a = 2 * np.pi * k / 3
        end = ((KNOT_R - KNOT_A) * np.cos(a), 0.0, (KNOT_R - KNOT_A) * np.sin(a))
        mid = (0.55 * end[0], 1.1 * (1 if k % 2 else -1), 0.55 * end[2])
        d = np.minimum(capsule(p, (0, 0, 0), mid, 0.9, 0.55), capsule(p, mid, end, 0.55, 0.8))
        tendrils = d if tendrils is None else np.minimum(tendrils, d)
    return smin(smin(knot, tendrils, 1.2), pod, 1.0)


# ---------------------------------------------------------------- raskolo: alien head

def raskolo(p):
    x, y, z = p
    m = mirror_x(p)
    cranium = ellipsoid(p, (0, 0.38, -0.12), (0.74, 0.8, 0.88))
    crest = ellipsoid(p, (0, 0.78, -0.2), (0.1, 0.42, 0.78))
    face = ellipsoid(p, (0, -0.22, 0.17), (0.44, 0.56, 0.46))
    chin = sphere(p, (0, -0.68, 0.3), 0.13)
    cheeks = ellipsoid(m, (0.36, -0.06, 0.36), (0.2, 0.13, 0.16))
    head = smin(smin(smin(cranium, crest, 0.25), face, 0.45), chin, 0.22)
    head = smin(head, cheeks, 0.18)
    # Heavy brow over each eye.
    brow = capsule(m, (0.08, 0.2, 0.66), (0.48, 0.33, 0.5), 0.06, 0.04)
    head = smin(head, brow, 0.12)

    # Almond eye sockets slanting up and outward, with glossy eyes set deep inside.
    eye_frame = sdf.rotate_z(sdf.translate(m, (0.27, 0.04, 0.6)), 0.42)
    socket = ellipsoid(eye_frame, (0, 0, 0), (0.3, 0.15, 0.22))
    head = subtract(head, socket, 0.06)
    eye = ellipsoid(eye_frame, (0, 0, -0.07), (0.26, 0.115, 0.14))
    head = smin(head, eye, 0.02)

    # Small nose ridge with two nostrils, and a thin mouth.
    nose = capsule(p, (0, -0.03, 0.6), (0, -0.24, 0.64), 0.045, 0.06)
    head = smin(head, nose, 0.08)
    nostrils = sphere(m, (0.035, -0.25, 0.69), 0.028)
    head = subtract(head, nostrils, 0.02)
    mouth = ellipsoid(p, (0, -0.45, 0.58), (0.15, 0.02, 0.12))
    head = subtract(head, mouth, 0.04)

    # Thin neck, cut flat below.
    neck = capsule(p, (0, -0.45, -0.12), (0, -1.3, -0.2), 0.22, 0.27)
    head = smin(head, neck, 0.22)
    return smax(head, -(y + 1.1), 0.04)


# ---------------------------------------------------------------- belmorlo: robot head

def belmorlo(p):
    x, y, z = p
    m = mirror_x(p)
    dome = sphere(p, (0, 0.22, -0.02), 0.8)
    jaw = round_box(p, (0, -0.3, 0.06), (0.56, 0.44, 0.58), 0.22)
    head = smin(dome, jaw, 0.25)
    # Visor band cut across the face, two round lenses in it.
    slot = round_box(p, (0, 0.12, 0.78), (0.6, 0.12, 0.32), 0.07)
    head = subtract(head, slot, 0.03)
    lenses = sdf.union(sphere(m, (0.24, 0.12, 0.5), 0.13),
                       sdf.cylinder_y(sdf.rotate_x(sdf.translate(m, (0.24, 0.12, 0.58)), np.pi / 2),
                                      (0, 0, 0), 0.11, 0.06, 0.03))
    head = np.minimum(head, lenses)
    # Nose guard between the lenses and a grille of slots over the mouth.
    guard = round_box(p, (0, -0.02, 0.62), (0.06, 0.16, 0.06), 0.04)
    head = smin(head, guard, 0.05)
    for k in range(4):
        bar = round_box(p, (0, -0.3 - 0.1 * k, 0.66), (0.3 - 0.03 * k, 0.025, 0.08), 0.02)
        head = subtract(head, bar, 0.015)
    # Ear discs with a rim, an antenna on the right side, a fin over the top.
    ear_axis = sdf.rotate_z(sdf.translate(m, (0.78, 0.05, 0.0)), np.pi / 2)
    ear = sdf.cylinder_y(ear_axis, (0, 0, 0), 0.24, 0.08, 0.04)
    ear_rim = sdf.torus_y(ear_axis, (0, -0.08, 0), 0.16, 0.035)
    head = smin(head, subtract(ear, ear_rim, 0.02), 0.06)
    # Thick enough to survive the head volume's voxels and blur (a 0.02-unit voxel).
    antenna = np.minimum(capsule(p, (0.84, 0.1, 0.0), (0.9, 0.8, -0.08), 0.07, 0.06),
                         sphere(p, (0.9, 0.82, -0.08), 0.1))
    head = smin(head, antenna, 0.05)
    fin = round_box(p, (0, 0.95, -0.08), (0.05, 0.1, 0.5), 0.04)
    head = smin(head, fin, 0.08)
    # Segmented neck, cut flat below.
    neck = sdf.cylinder_y(p, (0, -0.85, -0.05), 0.3, 0.3, 0.05)
    for k in range(3):
        neck = subtract(neck, sdf.torus_y(p, (0, -0.72 - 0.14 * k, -0.05), 0.31, 0.03), 0.02)
    head = smin(head, neck, 0.08)
    return smax(head, -(y + 1.1), 0.03)


# ---------------------------------------------------------------- fingerlo: open hand

def finger(p, base, direction, lengths, radii, bends, spread_axis=(0.0, 0.0, 1.0)):
    """A chain of tapered segments from base; each joint bends the finger towards the palm
    side (+z) by the given angle."""
    d = np.asarray(direction, dtype=np.float64)
    d /= np.linalg.norm(d)
    start = np.asarray(base, dtype=np.float64)
    out = None
    for length, (r0, r1), bend in zip(lengths, radii, bends):
        side = np.cross(d, (0.0, 0.0, 1.0))
        side /= np.linalg.norm(side)
        d = sdf.rotation_matrix(side, -bend) @ d
        end = start + length * d
        seg = capsule(p, start, end, r0, r1)
        out = seg if out is None else smin(out, seg, 0.03)
        start = end
    # Nail on the back of the last segment.
    nail_centre = start - 0.35 * lengths[-1] * d - 0.65 * radii[-1][1] * np.array([0, 0, 1.0])
    nail = capsule(p, nail_centre - 0.12 * d, nail_centre + 0.12 * d, radii[-1][1] * 0.55)
    return smin(out, nail, 0.04)


def fingerlo(p):
    x, y, z = p
    palm = round_box(p, (0, 0.02, 0), (0.5, 0.56, 0.15), 0.14)
    heel = ellipsoid(p, (0.24, -0.32, 0.07), (0.3, 0.3, 0.17))
    outer_pad = ellipsoid(p, (-0.28, -0.2, 0.05), (0.22, 0.38, 0.15))
    hand = smin(smin(palm, heel, 0.15), outer_pad, 0.12)
    knuckles = ellipsoid(p, (0, 0.5, -0.02), (0.5, 0.12, 0.16))
    hand = smin(hand, knuckles, 0.1)

    digits = [
        # base, direction, segment lengths, radii per segment, bends
        ((0.35, 0.5, 0.0), (0.14, 1, 0), (0.44, 0.27, 0.21), ((0.125, 0.115), (0.115, 0.105), (0.105, 0.09)), (0.1, 0.2, 0.14)),
        ((0.12, 0.55, 0.0), (0.03, 1, 0), (0.48, 0.3, 0.23), ((0.13, 0.12), (0.12, 0.11), (0.11, 0.092)), (0.08, 0.18, 0.13)),
        ((-0.12, 0.53, 0.0), (-0.08, 1, 0), (0.45, 0.28, 0.21), ((0.125, 0.115), (0.115, 0.105), (0.105, 0.09)), (0.1, 0.2, 0.14)),
        ((-0.35, 0.46, 0.0), (-0.24, 1, 0), (0.35, 0.22, 0.18), ((0.11, 0.1), (0.1, 0.092), (0.092, 0.08)), (0.14, 0.24, 0.17)),
    ]
    for base, direction, lengths, radii, bends in digits:
        hand = smin(hand, finger(p, base, direction, lengths, radii, bends), 0.09)
    thumb = finger(p, (0.34, -0.22, 0.08), (0.7, 0.8, 0.35), (0.34, 0.27, 0.22),
                   ((0.16, 0.14), (0.14, 0.125), (0.125, 0.1)), (0.15, 0.25, 0.2))
    hand = smin(hand, thumb, 0.14)

    # Wrist and a cuffed sleeve end, cut flat below.
    wrist = capsule((x, y, z / 0.72), (0, -0.45, -0.02), (0, -1.25, -0.02), 0.36, 0.4) * 0.8
    hand = smin(hand, wrist, 0.2)
    cuff = smax(sdf.cylinder_y((x, y, z / 0.8), (0, -1.18, -0.02), 0.5, 0.14, 0.06) * 0.85,
                -sdf.cylinder_y((x, y, z / 0.8), (0, -1.18, -0.02), 0.42, 0.3), 0.0)
    hand = np.minimum(hand, cuff)
    return smax(hand, -(y + 1.3), 0.02)


# ---------------------------------------------------------------- building

# name: (field, lower corner, upper corner, grid step, final scale, output decimals, title)
MODELS = {
    "zembolo": (zembolo, (-17, -11, -17), (17, 11, 17), 0.22, 1.0, 3,
                "zembolo: ribbed trefoil knot around a seed pod"),
    "raskolo": (raskolo, (-0.9, -1.15, -1.1), (0.9, 1.25, 1.0), 0.02, 1.0, 4,
                "raskolo: alien head"),
    "belmorlo": (belmorlo, (-1.1, -1.15, -1.0), (1.1, 1.1, 1.0), 0.02, 1.0, 4,
                 "belmorlo: robot head"),
    "fingerlo": (fingerlo, (-0.9, -1.35, -0.7), (1.2, 1.75, 0.8), 0.016, 52.0, 3,
                 "fingerlo: open right hand"),
}


def build(name, out_dir):
    field, lo, hi, step, scale, decimals, title = MODELS[name]
    started = time.time()
    verts, faces = mesh.extract(field, lo, hi, step)
    verts = mesh.relax(field, verts, faces, step * 0.5)
    # Centre the bounding box on the origin, then scale.
    verts = (verts - 0.5 * (verts.min(axis=0) + verts.max(axis=0))) * scale
    mesh.write_obj(os.path.join(out_dir, name + ".obj"), verts, faces, title, decimals)
    print(mesh.summary(name, verts, faces) + " (%.1f s)" % (time.time() - started), flush=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    names = argv[2:] or list(MODELS)
    for name in names:
        build(name, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
