// The show's four OBJ models as the engine loads them: sizes within the loader's limits and
// the scales the effects are framed for, closed surfaces wound counter-clockwise outward,
// texture seams split so no triangle spans the wrap, and the two heads boxed alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "demo/morph.h"
#include "engine/obj.h"
#include "tests/support/gl_context.h"

namespace {

struct ModelCase {
    const char* path;
    int minTriangles, maxTriangles;
    float minRadius, maxRadius;
};

const ModelCase kModels[] = {
    {"data/zembolo.obj", 20000, 400000, 12.0f, 20.0f},   // cloud framed for a radius of about 15
    {"data/raskolo.obj", 20000, 150000, 0.5f, 5.0f},     // heads are rescaled by the voxeliser
    {"data/belmorlo.obj", 20000, 150000, 0.5f, 5.0f},
    {"data/fingerlo.obj", 20000, 150000, 60.0f, 100.0f}, // inside a room of half-size 210, eye 100..200 away
};

Mesh* loadModel(const char* path) {
    testInitGL(64, 36);
    ReportCapture capture;
    Mesh* mesh = vornLoadOBJ(path, 0, 0);
    EXPECT_TRUE(capture.reports.empty()) << path << ": " << capture.last();
    return mesh;
}

void bounds(const Mesh* m, float lo[3], float hi[3]) {
    for (int a = 0; a < 3; a++) lo[a] = hi[a] = m->positions[a];
    for (int i = 0; i < m->numVertices; i++)
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], m->positions[3 * i + a]);
            hi[a] = std::max(hi[a], m->positions[3 * i + a]);
        }
}

// Whether the triangle, seen along y, covers the y axis.
bool surroundsYAxis(const float* p, const float* q, const float* r) {
    auto side = [](const float* a, const float* b) { return (double)a[0] * b[2] - (double)a[2] * b[0]; };
    double d0 = side(p, q), d1 = side(q, r), d2 = side(r, p);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

}  // namespace

TEST(ShowModels, LoadClosedOutwardAndSeamSplit) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.path);
        Mesh* m = loadModel(c.path);
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->numTriangles, c.minTriangles);
        EXPECT_LE(m->numTriangles, c.maxTriangles);
        EXPECT_GE(m->radius, c.minRadius);
        EXPECT_LE(m->radius, c.maxRadius);
        ASSERT_NE(m->texCoords, nullptr);
        // The seam split makes split vertices, so the loader hands over the position-welded list.
        EXPECT_GT(m->numSeamPairs, 0);
        ASSERT_NE(m->smoothIndices, nullptr);

        // Closed and consistently wound: over the position-welded triangles every directed
        // edge occurs exactly once, and so does its reverse.
        std::unordered_map<uint64_t, int> edges;
        const int32_t* t = m->smoothIndices;
        for (int i = 0; i < 3 * m->numTriangles; i += 3)
            for (int k = 0; k < 3; k++) {
                uint64_t a = (uint32_t)t[i + k], b = (uint32_t)t[i + (k + 1) % 3];
                edges[a << 32 | b]++;
            }
        int unmatched = 0, repeated = 0;
        for (const auto& e : edges) {
            if (e.second > 1) repeated++;
            uint64_t reverse = (e.first & 0xffffffffu) << 32 | e.first >> 32;
            if (edges.find(reverse) == edges.end()) unmatched++;
        }
        EXPECT_EQ(unmatched, 0);
        EXPECT_EQ(repeated, 0);

        // Faces outward: positive enclosed volume, and normals leaning away from the centre.
        double volume = 0, lean = 0;
        for (int i = 0; i < m->numTriangles; i++) {
            const float* p = m->positions + 3 * m->indices[3 * i];
            const float* q = m->positions + 3 * m->indices[3 * i + 1];
            const float* r = m->positions + 3 * m->indices[3 * i + 2];
            volume += (p[0] * ((double)q[1] * r[2] - (double)q[2] * r[1]) +
                       p[1] * ((double)q[2] * r[0] - (double)q[0] * r[2]) +
                       p[2] * ((double)q[0] * r[1] - (double)q[1] * r[0])) / 6.0;
        }
        for (int i = 0; i < m->numVertices; i++)
            for (int a = 0; a < 3; a++)
                lean += m->normals[3 * i + a] * (m->positions[3 * i + a] - m->center[a]);
        EXPECT_GT(volume, 0.0);
        EXPECT_GT(lean / m->numVertices, 0.0);

        // No triangle spans the texture wrap: each stays within half a turn in s, except
        // the few around the poles, whose corners surround the y axis.
        int spanning = 0, poles = 0;
        for (int i = 0; i < m->numTriangles; i++) {
            const int32_t* v = m->indices + 3 * i;
            float s0 = m->texCoords[3 * v[0]], s1 = m->texCoords[3 * v[1]], s2 = m->texCoords[3 * v[2]];
            if (std::max({s0, s1, s2}) - std::min({s0, s1, s2}) <= 0.5f) continue;
            if (surroundsYAxis(m->positions + 3 * v[0], m->positions + 3 * v[1], m->positions + 3 * v[2]))
                poles++;
            else
                spanning++;
        }
        EXPECT_EQ(spanning, 0);
        EXPECT_LE(poles, 8);
    }
}

TEST(ShowModels, HeadsAreCentredAndAlike) {
    // The voxeliser pads the bounding box about the origin: each head's box must be centred
    // there, and the two boxes alike so that neither head shrinks in the morph.
    float extent[2][3];
    const char* heads[2] = {"data/raskolo.obj", "data/belmorlo.obj"};
    for (int h = 0; h < 2; h++) {
        SCOPED_TRACE(heads[h]);
        Mesh* m = loadModel(heads[h]);
        ASSERT_NE(m, nullptr);
        float lo[3], hi[3];
        bounds(m, lo, hi);
        for (int a = 0; a < 3; a++) {
            extent[h][a] = hi[a] - lo[a];
            EXPECT_NEAR(lo[a] + hi[a], 0.0f, 1e-3f * extent[h][a]) << "axis " << a;
        }
        // Upright: taller than wide or deep.
        EXPECT_GT(extent[h][1], extent[h][0]);
        EXPECT_GT(extent[h][1], extent[h][2]);
    }
    for (int a = 0; a < 3; a++) EXPECT_NEAR(extent[0][a] / extent[1][a], 1.0f, 0.3f) << "axis " << a;
}

// Voxels of the largest 6-connected piece above level, and of all pieces.
static void pieces(const std::vector<unsigned char>& bytes, int level, int* largest, int* total) {
    const int N = MORPH_GRID;
    std::vector<char> seen((size_t)N * N * N, 0);
    *largest = *total = 0;
    for (int start = 0; start < N * N * N; start++) {
        if (seen[start] || bytes[4 * start] <= level) continue;
        std::vector<int> stack{start};
        seen[start] = 1;
        int size = 0;
        while (!stack.empty()) {
            int v = stack.back();
            stack.pop_back();
            size++;
            int c[3] = {v % N, v / N % N, v / (N * N)};
            for (int a = 0; a < 3; a++)
                for (int d = -1; d <= 1; d += 2) {
                    int n[3] = {c[0], c[1], c[2]};
                    n[a] += d;
                    if (n[a] < 0 || n[a] >= N) continue;
                    int w = n[0] + N * n[1] + N * N * n[2];
                    if (!seen[w] && bytes[4 * w] > level) seen[w] = 1, stack.push_back(w);
                }
        }
        *largest = std::max(*largest, size);
        *total += size;
    }
}

TEST(ShowModels, EachHeadIsOnePieceInItsBlurredVolume) {
    // Parts thinner than the voxels and the blur (an antenna stalk) vanish from the volume and
    // leave what they held floating beside the head.
    const int iso = 66;  // the ray march's surface level, 0.26, as a byte
    for (const char* path : {"data/raskolo.obj", "data/belmorlo.obj"}) {
        SCOPED_TRACE(path);
        Mesh* m = loadModel(path);
        ASSERT_NE(m, nullptr);
        float scale, offset[3];
        morphVolumeFit(m->positions, m->numVertices, &scale, offset);
        std::vector<float> positions(m->positions, m->positions + 3 * m->numVertices);
        for (float& p : positions) p *= scale;
        const size_t voxels = (size_t)MORPH_GRID * MORPH_GRID * MORPH_GRID;
        std::vector<uint32_t> bits(MORPH_BIT_WORDS);
        std::vector<float> a(voxels), b(voxels);
        std::vector<unsigned char> bytes(voxels * 4, 0);
        voxelizeMesh(bits.data(), MORPH_GRID, MORPH_GRID, MORPH_GRID, 1.0f, positions.data(), m->triangles,
                     m->numTriangles, offset[0], offset[1], offset[2]);
        morphDensityBytes(bits.data(), a.data(), b.data(), bytes.data(), 0);
        int largest = 0, total = 0;
        pieces(bytes, iso, &largest, &total);
        EXPECT_GT(largest, 100000);
        EXPECT_EQ(total, largest) << total - largest << " voxels apart from the head";
    }
}
