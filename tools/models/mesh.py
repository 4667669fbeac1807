"""Turns a signed distance field into a clean triangle mesh and writes it as OBJ.

Sampling on a grid, marching cubes (scikit-image), welding and clean-up, even-sized
triangles by tangential relaxation with re-projection onto the surface, spherical texture
coordinates with the seam split, and an OBJ writer for the subset the engine reads
("v", "vt" and triangular "f" lines in the v/vt form). Faces wind counter-clockwise seen
from outside.
"""
import numpy as np
from scipy import sparse
from scipy.sparse import csgraph
from skimage import measure


# ---------------------------------------------------------------- sampling and extraction

def sample_grid(field, lo, hi, step, slab=16):
    """Field values on a regular grid covering lo..hi (padded by two cells), as float32
    indexed [i, j, k] for (x, y, z), and the grid's origin. The outermost layer is forced
    outside so that every surface comes out closed."""
    lo = np.asarray(lo, dtype=np.float64) - 2 * step
    hi = np.asarray(hi, dtype=np.float64) + 2 * step
    counts = np.ceil((hi - lo) / step).astype(int) + 1
    axes = [lo[a] + step * np.arange(counts[a]) for a in range(3)]
    volume = np.empty(counts, dtype=np.float32)
    for start in range(0, counts[0], slab):
        xs = axes[0][start:start + slab]
        x, y, z = np.meshgrid(xs, axes[1], axes[2], indexing="ij")
        volume[start:start + len(xs)] = field((x, y, z))
    for a in range(3):
        index = [slice(None)] * 3
        for edge in (0, -1):
            index[a] = edge
            volume[tuple(index)] = np.maximum(volume[tuple(index)], step)
    # Values at (or within rounding of) zero would put several marching-cubes vertices on
    # one grid node; nudging them outside keeps the surface a clean two-manifold.
    tiny = np.float32(1e-3 * step)
    volume[np.abs(volume) < tiny] = tiny
    return volume, lo


def extract(field, lo, hi, step):
    """Marching cubes of the zero level: vertices (float64, N x 3) and faces (int64, M x 3)."""
    volume, origin = sample_grid(field, lo, hi, step)
    verts, faces, _, _ = measure.marching_cubes(volume, 0.0, spacing=(step, step, step),
                                                allow_degenerate=False, method="lewiner")
    verts = verts.astype(np.float64) + origin
    verts, faces = weld(verts, faces.astype(np.int64), step * 1e-4)
    verts, faces = keep_large_parts(verts, faces)
    if signed_volume(verts, faces) < 0:
        faces = faces[:, [0, 2, 1]]
    return verts, faces


# ---------------------------------------------------------------- clean-up

def weld(verts, faces, tolerance):
    """Merges vertices closer than the tolerance, drops faces that collapse and repeated faces."""
    keys = np.round(verts / tolerance).astype(np.int64)
    _, first, inverse = np.unique(keys, axis=0, return_index=True, return_inverse=True)
    inverse = inverse.reshape(-1)
    faces = inverse[faces]
    good = (faces[:, 0] != faces[:, 1]) & (faces[:, 1] != faces[:, 2]) & (faces[:, 2] != faces[:, 0])
    faces = faces[good]
    _, unique_rows = np.unique(np.sort(faces, axis=1), axis=0, return_index=True)
    faces = faces[np.sort(unique_rows)]
    return compact(verts[first], faces)


def compact(verts, faces):
    """Drops vertices no face uses, keeping the order of the rest."""
    used = np.zeros(len(verts), dtype=bool)
    used[faces.reshape(-1)] = True
    remap = np.cumsum(used) - 1
    return verts[used], remap[faces]


def keep_large_parts(verts, faces, fraction=0.01):
    """Removes connected pieces with less than the given share of the faces (stray specks)."""
    n = len(verts)
    rows = np.concatenate([faces[:, 0], faces[:, 1], faces[:, 2]])
    cols = np.concatenate([faces[:, 1], faces[:, 2], faces[:, 0]])
    graph = sparse.coo_matrix((np.ones(len(rows)), (rows, cols)), shape=(n, n))
    _, labels = csgraph.connected_components(graph, directed=False)
    face_labels = labels[faces[:, 0]]
    sizes = np.bincount(face_labels)
    keep = sizes[face_labels] >= fraction * len(faces)
    return compact(verts, faces[keep])


# ---------------------------------------------------------------- measures

def face_normals(verts, faces):
    a, b, c = verts[faces[:, 0]], verts[faces[:, 1]], verts[faces[:, 2]]
    return np.cross(b - a, c - a)


def vertex_normals(verts, faces):
    fn = face_normals(verts, faces)
    n = np.zeros_like(verts)
    for corner in range(3):
        for axis in range(3):
            n[:, axis] += np.bincount(faces[:, corner], weights=fn[:, axis], minlength=len(verts))
    return n / np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)


def signed_volume(verts, faces):
    a, b, c = verts[faces[:, 0]], verts[faces[:, 1]], verts[faces[:, 2]]
    return float(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6.0)


def edge_use(faces):
    """Counts of directed edge uses: (edges used once, edges used more than twice, edges whose
    two uses run the same way). A closed, consistently wound surface has all three zero."""
    directed = np.concatenate([faces[:, [0, 1]], faces[:, [1, 2]], faces[:, [2, 0]]])
    undirected = np.sort(directed, axis=1)
    _, counts = np.unique(undirected, axis=0, return_counts=True)
    _, dcounts = np.unique(directed, axis=0, return_counts=True)
    return int((counts == 1).sum()), int((counts > 2).sum()), int((dcounts > 1).sum())


# ---------------------------------------------------------------- relaxation

def gradient(field, verts, h):
    x, y, z = verts[:, 0], verts[:, 1], verts[:, 2]
    gx = field((x + h, y, z)) - field((x - h, y, z))
    gy = field((x, y + h, z)) - field((x, y - h, z))
    gz = field((x, y, z + h)) - field((x, y, z - h))
    return np.stack([gx, gy, gz], axis=1) / (2 * h)


def project(field, verts, h, rounds=2):
    """Moves vertices onto the zero level along the field's gradient (Newton steps)."""
    for _ in range(rounds):
        d = field((verts[:, 0], verts[:, 1], verts[:, 2]))
        g = gradient(field, verts, h)
        g2 = np.maximum((g * g).sum(axis=1), 1e-12)
        step = np.clip(d / g2, -h * 4, h * 4)
        verts = verts - g * step[:, None]
    return verts


def relax(field, verts, faces, h, iterations=4, amount=0.5):
    """Evens out triangle sizes: each vertex moves part of the way to the mean of its
    neighbours within the tangent plane, then back onto the surface."""
    n = len(verts)
    rows = np.concatenate([faces[:, 0], faces[:, 1], faces[:, 2], faces[:, 1], faces[:, 2], faces[:, 0]])
    cols = np.concatenate([faces[:, 1], faces[:, 2], faces[:, 0], faces[:, 0], faces[:, 1], faces[:, 2]])
    adjacency = sparse.coo_matrix((np.ones(len(rows)), (rows, cols)), shape=(n, n)).tocsr()
    adjacency.data[:] = 1.0
    degree = np.asarray(adjacency.sum(axis=1)).reshape(-1)
    for _ in range(iterations):
        normals = vertex_normals(verts, faces)
        move = adjacency @ verts / degree[:, None] - verts
        move -= normals * (move * normals).sum(axis=1, keepdims=True)
        verts = project(field, verts + amount * move, h)
    return verts


# ---------------------------------------------------------------- texture coordinates and output

def spherical_uv(verts):
    """s from the angle about the y axis (atan2(x, z), as the engine's sphere mapping), t from
    the latitude; both in 0..1."""
    s = np.arctan2(verts[:, 0], verts[:, 2]) / (2 * np.pi) + 0.5
    r = np.maximum(np.linalg.norm(verts, axis=1), 1e-12)
    t = 0.5 + np.arcsin(np.clip(verts[:, 1] / r, -1, 1)) / np.pi
    return np.stack([s, t], axis=1)


def split_seam(uv, faces):
    """Texture coordinates per face corner: triangles that straddle the s = 0/1 seam use a
    second coordinate, s + 1, at their corners on the low side. Returns the coordinate list
    (one per vertex first, then the seam copies) and the per-corner coordinate indices."""
    s = uv[faces, 0]
    straddles = (s.max(axis=1) - s.min(axis=1)) > 0.5
    low = straddles[:, None] & (s < 0.5)
    wrapped_vertices = np.unique(faces[low])
    copy_index = np.full(len(uv), -1, dtype=np.int64)
    copy_index[wrapped_vertices] = len(uv) + np.arange(len(wrapped_vertices))
    copies = uv[wrapped_vertices] + np.array([1.0, 0.0])
    tex_faces = np.where(low, copy_index[faces], faces)
    return np.concatenate([uv, copies]), tex_faces


def write_obj(path, verts, faces, title, decimals=4):
    uv = spherical_uv(verts)
    coords, tex_faces = split_seam(uv, faces)
    vfmt = "v %.{0}f %.{0}f %.{0}f\n".format(decimals)
    lines = ["# %s\n" % title,
             "# %d positions, %d texture coordinates, %d triangles\n" % (len(verts), len(coords), len(faces))]
    lines += [vfmt % tuple(p) for p in verts.tolist()]
    lines += ["vt %.4f %.4f\n" % tuple(c) for c in coords.tolist()]
    f1 = faces + 1
    t1 = tex_faces + 1
    lines += ["f %d/%d %d/%d %d/%d\n" % (a, ta, b, tb, c, tc)
              for (a, b, c), (ta, tb, tc) in zip(f1.tolist(), t1.tolist())]
    with open(path, "w", newline="\n") as out:
        out.write("".join(lines))


def summary(name, verts, faces):
    lo, hi = verts.min(axis=0), verts.max(axis=0)
    open_edges, crowded_edges, misturned = edge_use(faces)
    return ("%s: %d vertices, %d triangles, box %s..%s, radius %.3f, volume %.3f, "
            "open edges %d, edges shared by more than two %d, inconsistently wound %d"
            % (name, len(verts), len(faces), np.round(lo, 3), np.round(hi, 3),
               np.linalg.norm(verts, axis=1).max(), signed_volume(verts, faces),
               open_edges, crowded_edges, misturned))
