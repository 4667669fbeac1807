"""Draws OBJ models into a PNG contact sheet for looking at them: each model from the front
(+z), the right side (+x), above and three-quarters, lit from the upper left. Faces seen
from behind are drawn red, so a wrong winding shows at once.

Usage: preview.py OUT.png MODEL.obj [MODEL.obj ...]
"""
import sys

import numpy as np
from PIL import Image, ImageDraw

import sdf

VIEW = 320


def read_obj(path):
    verts, faces = [], []
    with open(path) as f:
        for line in f:
            if line.startswith("v "):
                verts.append([float(v) for v in line.split()[1:4]])
            elif line.startswith("f "):
                faces.append([int(c.split("/")[0]) - 1 for c in line.split()[1:4]])
    return np.array(verts), np.array(faces)


def render(verts, faces, rotation, radius):
    v = verts @ rotation.T
    scale = 0.48 * VIEW / radius
    px = v[:, 0] * scale + VIEW / 2
    py = VIEW / 2 - v[:, 1] * scale
    a, b, c = v[faces[:, 0]], v[faces[:, 1]], v[faces[:, 2]]
    n = np.cross(b - a, c - a)
    n /= np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)
    area = 0.5 * np.abs((px[faces[:, 1]] - px[faces[:, 0]]) * (py[faces[:, 2]] - py[faces[:, 0]])
                        - (px[faces[:, 2]] - px[faces[:, 0]]) * (py[faces[:, 1]] - py[faces[:, 0]]))
    counts = np.ceil(area * 3).astype(int) + 3
    tri = np.repeat(np.arange(len(faces)), counts)
    rng = np.random.default_rng(1)
    u, w = rng.random(len(tri)), rng.random(len(tri))
    fold = u + w > 1
    u[fold], w[fold] = 1 - u[fold], 1 - w[fold]
    f = faces[tri]
    sx = px[f[:, 0]] + u * (px[f[:, 1]] - px[f[:, 0]]) + w * (px[f[:, 2]] - px[f[:, 0]])
    sy = py[f[:, 0]] + u * (py[f[:, 1]] - py[f[:, 0]]) + w * (py[f[:, 2]] - py[f[:, 0]])
    sz = v[f[:, 0], 2] + u * (v[f[:, 1], 2] - v[f[:, 0], 2]) + w * (v[f[:, 2], 2] - v[f[:, 0], 2])
    ix, iy = sx.astype(int), sy.astype(int)
    inside = (ix >= 0) & (ix < VIEW) & (iy >= 0) & (iy < VIEW)
    ix, iy, sz, tri = ix[inside], iy[inside], sz[inside], tri[inside]
    pixel = iy * VIEW + ix
    order = np.lexsort((-sz, pixel))
    pixel, tri = pixel[order], tri[order]
    first = np.ones(len(pixel), dtype=bool)
    first[1:] = pixel[1:] != pixel[:-1]
    pixel, tri = pixel[first], tri[first]
    light = np.array([-0.4, 0.6, 0.7])
    light /= np.linalg.norm(light)
    nn = n[tri]
    shade = 0.2 + 0.8 * np.clip(nn @ light, 0, 1)
    image = np.zeros((VIEW * VIEW, 3))
    image[:] = (30, 34, 44)
    front = nn[:, 2] >= 0
    image[pixel[front]] = (shade[front, None] * np.array([225, 215, 195]))
    image[pixel[~front]] = (220, 30, 30)
    return image.reshape(VIEW, VIEW, 3).astype(np.uint8)


def main(argv):
    out, paths = argv[1], argv[2:]
    views = [("front", np.eye(3)),
             ("right", sdf.rotation_matrix((0, 1, 0), -np.pi / 2)),
             ("top", sdf.rotation_matrix((1, 0, 0), np.pi / 2)),
             ("3/4", sdf.rotation_matrix((1, 0, 0), 0.35) @ sdf.rotation_matrix((0, 1, 0), -0.7))]
    sheet = Image.new("RGB", (VIEW * len(views), VIEW * len(paths)))
    draw = ImageDraw.Draw(sheet)
    for row, path in enumerate(paths):
        verts, faces = read_obj(path)
        radius = np.linalg.norm(verts, axis=1).max()
        for col, (label, rotation) in enumerate(views):
            sheet.paste(Image.fromarray(render(verts, faces, rotation, radius)), (col * VIEW, row * VIEW))
            draw.text((col * VIEW + 4, row * VIEW + 4), "%s %s" % (path.split("/")[-1], label), fill=(255, 255, 0))
    sheet.save(out)


if __name__ == "__main__":
    main(sys.argv)
