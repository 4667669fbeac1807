// The head volume's processor side: fitting a mesh into the 128^3 grid, solid voxelisation by
// parity along z, the separable blur and the conversion to texel bytes. No GL here.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "demo/morph.h"

int32_t morphEdges[MORPH_GRID][2];

int morphVolumeFit(const float* positions, int count, float* scale, float offset[3]) {
    *scale = 0.0f;
    offset[0] = offset[1] = offset[2] = 0.0f;
    if (!positions || count < 1) return 0;
    float lo[3] = {positions[0], positions[1], positions[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < count; i++) {
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], positions[3 * i + k]);
            hi[k] = std::max(hi[k], positions[3 * i + k]);
        }
    }
    float extent[3];
    for (int k = 0; k < 3; k++) extent[k] = 1.25f * hi[k] - 1.25f * lo[k];
    float largest = fmaxf(extent[0], fmaxf(extent[1], extent[2]));
    float s = (float)MORPH_GRID / largest;
    // A single point has no extent to scale up to the grid; non-numbers have no box at all.
    bool finite = std::isfinite(extent[0]) && std::isfinite(extent[1]) && std::isfinite(extent[2]);
    if (!finite || !(largest > 0.0f) || !std::isfinite(s)) return 0;
    *scale = s;
    // The box's middle goes to the middle of the volume on every axis, wherever the model sits.
    for (int k = 0; k < 3; k++) offset[k] = (float)MORPH_GRID / 2 - s * (lo[k] + hi[k]) / 2;
    return 1;
}

void rasterizeEdge(float x0, float y0, float x1, float y1, int rows) {
    int slot = y0 <= y1 ? 0 : 1;
    float xa = slot ? x1 : x0, ya = slot ? y1 : y0;
    float xb = slot ? x0 : x1, yb = slot ? y0 : y1;
    int y = std::max(0, (int)floorf(ya) + 1);
    // Rows up to and including an integer upper end: the fill visits every row in (minY, maxY],
    // so a corner lying exactly on a row still leaves both entries of that row written.
    int end = std::min(rows, (int)floorf(yb) + 1);
    if (y >= end) return;
    float slope = (xb - xa) / (yb - ya);
    float x = xa + slope * ((float)y - ya);
    for (; y < end; y++) {
        morphEdges[y][slot] = (int32_t)floorf(x + 1.0f);
        x += slope;
    }
}

void voxelizeTriangle(uint32_t* bits, int sizeX, int sizeY, int sizeZ, const float p[3], const float q[3],
                      const float r[3]) {
    int rows = std::min(sizeY, (int)MORPH_GRID);
    // A triangle seen edge-on from above covers no column and has no plane gradient.
    float d = (r[0] - p[0]) * (q[1] - p[1]) - (q[0] - p[0]) * (r[1] - p[1]);
    if (d == 0.0f) return;
    rasterizeEdge(p[0], p[1], q[0], q[1], rows);
    rasterizeEdge(q[0], q[1], r[0], r[1], rows);
    rasterizeEdge(r[0], r[1], p[0], p[1], rows);

    float dzQ = q[2] - p[2], dzR = r[2] - p[2];
    float dzdx = (dzR * (q[1] - p[1]) - dzQ * (r[1] - p[1])) / d;
    float dzdy = ((r[0] - p[0]) * dzQ - (q[0] - p[0]) * dzR) / d;
    float minY = std::min(p[1], std::min(q[1], r[1]));
    float maxY = std::max(p[1], std::max(q[1], r[1]));
    int rowWords = sizeX / 32, sliceWords = rowWords * sizeY;

    int yEnd = std::min(rows, (int)floorf(maxY + 1.0f));
    for (int y = std::max(0, (int)floorf(minY + 1.0f)); y < yEnd; y++) {
        int lo = morphEdges[y][0], hi = morphEdges[y][1];
        if (lo > hi) std::swap(lo, hi);
        int xEnd = std::min(sizeX, hi);
        for (int x = std::max(0, lo); x < xEnd; x++) {
            float z = floorf(p[2] + dzdx * ((float)x - p[0]) + dzdy * ((float)y - p[1]) + 1.0f);
            if (!(z < (float)sizeZ)) continue;  // above the volume (or not a number)
            int zi = z < 0.0f ? 0 : (int)z;
            bits[zi * sliceWords + y * rowWords + x / 32] ^= 1u << (x % 32);
        }
    }
}

void voxelizeMesh(uint32_t* bits, int sizeX, int sizeY, int sizeZ, float scale, const float* positions,
                  const MeshTriangle* triangles, int triangleCount, float offsetX, float offsetY, float offsetZ) {
    int sliceWords = sizeX / 32 * sizeY;
    int words = sliceWords * sizeZ;
    memset(bits, 0, (size_t)words * sizeof(uint32_t));
    const float offset[3] = {offsetX, offsetY, offsetZ};
    for (int i = 0; i < triangleCount; i++) {
        float corner[3][3];
        for (int c = 0; c < 3; c++) {
            const float* v = positions + 3 * triangles[i].v[c];
            for (int k = 0; k < 3; k++) corner[c][k] = scale * v[k] + offset[k];
        }
        voxelizeTriangle(bits, sizeX, sizeY, sizeZ, corner[0], corner[1], corner[2]);
    }
    // Each voxel becomes the parity of the toggles at or below it in its column.
    for (int w = sliceWords; w < words; w++) bits[w] ^= bits[w - sliceWords];
}

void morphBlurPass(const float* in, float* out, int axis) {
    const int n = MORPH_GRID, mask = MORPH_GRID - 1;
    const int stride = axis == 0 ? 1 : axis == 1 ? n : n * n;
    for (int z = 0; z < n; z++) {
        for (int y = 0; y < n; y++) {
            for (int x = 0; x < n; x++) {
                int i = x + n * y + n * n * z;
                int c = axis == 0 ? x : axis == 1 ? y : z;
                int base = i - c * stride;
                out[i] = 0.2f * (in[base + ((c - 2) & mask) * stride] + in[base + ((c - 1) & mask) * stride] + in[i] +
                                 in[base + ((c + 1) & mask) * stride]);
            }
        }
    }
}

void morphDensityBytes(const uint32_t* bits, float* volumeA, float* volumeB, unsigned char* staging, int channel) {
    const int voxels = MORPH_GRID * MORPH_GRID * MORPH_GRID;
    for (int i = 0; i < voxels; i++) volumeA[i] = (bits[i / 32] >> (i % 32)) & 1 ? 1.0f : 0.0f;
    morphBlurPass(volumeA, volumeB, 2);
    morphBlurPass(volumeB, volumeA, 1);
    morphBlurPass(volumeA, volumeB, 0);
    for (int i = 0; i < voxels; i++) {
        float v = std::min(std::max(volumeB[i], 0.0f), 1.0f);
        staging[4 * i + channel] = (unsigned char)(v * 255.0f);
    }
}
