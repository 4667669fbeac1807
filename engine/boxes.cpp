/*
 * Expands per-box arrays into quads on the CPU and draws them with one indexed call per batch.
 * vornDrawBoxes slices the input, and vornDrawBoxBatch has vornBuildBoxBatch cull, order and
 * expand a slice into the scratch arena, then draws it and frees the arena back to its mark. The
 * sort works in place on file-wide buffers shared by every batch, so builds must not overlap. Each
 * batch is sorted on its own, so back-to-front order holds inside a batch and not across two.
 */
#include "engine/boxes.h"

#include <cmath>
#include <cstring>

#include "base/memory.h"
#include "base/report.h"
#include "engine/gl.h"
#include "engine/mesh.h"
#include "engine/state.h"

SortKey sortKeys[VORN_SORT_KEYS];
// The passes alternate between sortKeys and this buffer, so both need the same capacity.
static SortKey sortKeysOther[VORN_SORT_KEYS];
static uint32_t sortHistograms[4][256];

// Maps a float's bit pattern to an unsigned value with the same order: negative numbers
// have all bits inverted, the others only the sign bit.
static inline uint32_t orderedBits(float key) {
    // Worked values: -2.0f (0xC0000000) becomes 0x3FFFFFFF, -1.0f (0xBF800000) becomes 0x407FFFFF
    // and 1.0f (0x3F800000) becomes 0xBF800000, which ascend as the floats do. memcpy reads the
    // bits without breaking the aliasing rules.
    uint32_t k;
    memcpy(&k, &key, sizeof k);
    return (k & 0x80000000u) ? ~k : (k ^ 0x80000000u);
}

// One counting-sort pass on the byte at shift. offsets holds the next free slot for each byte
// value and is used up by the pass. Walking forward keeps entries with equal bytes in their
// incoming order, which the later passes depend on.
static void scatterPass(const SortKey* from, SortKey* to, int n, int shift, uint32_t* offsets) {
    for (int i = 0; i < n; i++) {
        uint32_t byte = (orderedBits(from[i].key) >> shift) & 0xFF;
        to[offsets[byte]++] = from[i];
    }
}

void vornRadixsort(int n) {
    if (n > VORN_SORT_KEYS) {
        vornFatal("dumbass");
        n = VORN_SORT_KEYS;  // the buffers hold no more
    }
    if (n <= 0) return;
    memset(sortHistograms, 0, sizeof sortHistograms);
    // One read fills all four histograms, because the passes only move entries and never change
    // how often a byte value occurs.
    for (int i = 0; i < n; i++) {
        uint32_t u = orderedBits(sortKeys[i].key);
        sortHistograms[0][u & 0xFF]++;
        sortHistograms[1][(u >> 8) & 0xFF]++;
        sortHistograms[2][(u >> 16) & 0xFF]++;
        sortHistograms[3][u >> 24]++;
    }
    // Turns counts into start offsets with an exclusive running sum: counts 3, 0, 2 become 0, 3,
    // 3.
    for (int h = 0; h < 4; h++) {
        uint32_t sum = 0;
        for (int b = 0; b < 256; b++) {
            uint32_t c = sortHistograms[h][b];
            sortHistograms[h][b] = sum;
            sum += c;
        }
    }
    // The lowest byte goes first, so the highest one decides last. The number of passes is even,
    // which is what brings the result back into sortKeys.
    scatterPass(sortKeys, sortKeysOther, n, 0, sortHistograms[0]);
    scatterPass(sortKeysOther, sortKeys, n, 8, sortHistograms[1]);
    scatterPass(sortKeys, sortKeysOther, n, 16, sortHistograms[2]);
    scatterPass(sortKeysOther, sortKeys, n, 24, sortHistograms[3]);
}

static inline void put3(float* dst, const float* v) {
    dst[0] = v[0];
    dst[1] = v[1];
    dst[2] = v[2];
}

// Needs a vector of non-zero length; a zero one comes out as NaN.
static inline void normalize3(float* v) {
    float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
}

int vornBuildBoxBatch(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                      const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                      const Camera& camera, int normalizeDirections, int depthSort, BoxBatch* batch) {
    // An early return then leaves null in the array pointers not yet allocated.
    memset(batch, 0, sizeof *batch);
    if (count < 0) count = 0;

    // Depth along the view direction in units of the eye-target distance.
    const float* eye = camera.eye;
    // The key is dot(p - eye, d) / |d|^2, so the eye is at 0 and the target at 1. With the eye at
    // z = 10 and the target at the origin, scale[2] is -0.1: a box at z = 5 gets 0.5, one at z =
    // 12 gets -0.2 and is dropped. If eye and target coincide, the keys are NaN and nothing is
    // visible.
    float d[3] = {camera.target[0] - eye[0], camera.target[1] - eye[1], camera.target[2] - eye[2]};
    float length = (float)std::sqrt((double)d[0] * d[0] + (double)d[1] * d[1] + (double)d[2] * d[2]);
    float lengthSquared = length * length;
    float scale[3] = {d[0] / lengthSquared, d[1] / lengthSquared, d[2] / lengthSquared};
    auto keyOf = [&](int i) {
        const float* p = positions + 3 * i;
        return (p[0] - eye[0]) * scale[0] + (p[1] - eye[1]) * scale[1] + (p[2] - eye[2]) * scale[2];
    };

    unsigned n = (unsigned)count;
    batch->order = (int32_t*)tempmalloc(n * 4);
    if (!batch->order) return 0;
    batch->keys = (float*)tempmalloc(n * 4);
    if (!batch->keys) return 0;

    // A batch may hold more boxes than sortKeys. The unsorted path computes the keys beyond this
    // limit on the spot, the sorted path leaves those boxes out.
    int stored = count < VORN_SORT_KEYS ? count : VORN_SORT_KEYS;
    for (int i = 0; i < stored; i++) sortKeys[i] = SortKey{keyOf(i), i};

    // Walk from the last entry: farthest first when sorted, descending box number when not.
    // Keys must be above 0 (NaN fails the test too).
    int visible = 0;
    if (depthSort == 1) {
        vornRadixsort(count);  // more than sortKeys holds: reported, and only those are drawn
        // The sort is ascending and stable, so walking backwards gives the farthest first and,
        // among equal keys, the higher box number first.
        for (int j = stored - 1; j >= 0; j--) {
            if (sortKeys[j].key > 0.0f) {
                batch->keys[visible] = sortKeys[j].key;
                batch->order[visible++] = sortKeys[j].index;
            }
        }
    } else {
        for (int i = count - 1; i >= 0; i--) {
            float key = i < stored ? sortKeys[i].key : keyOf(i);
            if (key > 0.0f) {
                batch->keys[visible] = key;
                batch->order[visible++] = i;
            }
        }
    }
    batch->visible = visible;

    // Sized for all n boxes, not just the visible ones. Per box this is 24 * (5 * 12 + 16 + 4) =
    // 1920 bytes, plus 8 for order and keys, which makes VORN_BOX_SCRATCH_BYTES; a new array has
    // to be added there too.
    unsigned vertices = n * VORN_BOX_VERTICES;
    float** arrays[5] = {&batch->positions, &batch->normals, &batch->unit0, &batch->unit1, &batch->unit2};
    for (float** a : arrays) {
        *a = (float*)tempmalloc(vertices * 12);
        if (!*a) return 0;
    }
    batch->colors = (float*)tempmalloc(vertices * 16);
    if (!batch->colors) return 0;
    batch->indices = (uint32_t*)tempmalloc(vertices * 4);
    if (!batch->indices) return 0;

    // Must precede the expansion, which takes axes, height and normals from these directions.
    // Dropped boxes keep their old lengths.
    if (normalizeDirections == 1)
        for (int k = 0; k < visible; k++) normalize3(directions + 3 * batch->order[k]);

    static const float zero[3] = {0, 0, 0};
    // Corner codes: (sign of the b term, -1 bottom / +1 top, minus the sign of the a term).
    static const float codes[8][3] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},
                                      {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},  {1, 1, 1}};
    // Six quads, counter-clockwise from outside: corners and the normal
    // (0: -n, 1: +n, 2: -b, 3: +a, 4: +b, 5: -a).
    static const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1},
                                    {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

    for (int k = 0; k < visible; k++) {
        int i = batch->order[k];
        const float* p = positions + 3 * i;
        const float* n3 = directions + 3 * i;
        // a and b span the bottom face. For n = (0, 1, 0), a is (0, 0, -1) and b is (1, 0, 0), so
        // sizeX runs along z and sizeZ along x. A direction must not lie along x, where both would
        // be zero.
        float a[3] = {0.0f, n3[2], -n3[1]};  // n x (1, 0, 0)
        float b[3] = {a[1] * n3[2] - a[2] * n3[1], a[2] * n3[0] - a[0] * n3[2], a[0] * n3[1] - a[1] * n3[0]};
        // Needed even for a unit n: (0.6, 0.8, 0) gives a length of 0.8 for a, which would narrow
        // the box.
        if (normalizeDirections == 1) {
            normalize3(a);
            normalize3(b);
        }
        float f = sizeFactors ? sizeFactors[i] : 1.0f;
        float sx = sizeX * f, sy = sizeY * f, sz = sizeZ * f;
        // p is the centre of the bottom face, so the height is a full 2 * sy upwards, while sx and
        // sz are half widths to either side.
        float h[3] = {2.0f * sy * n3[0], 2.0f * sy * n3[1], 2.0f * sy * n3[2]};
        float corners[8][3];
        for (int c = 0; c < 3; c++) {
            // The corner numbering has to agree with codes and faces: corner 0 is -a, -b, bottom,
            // hence code (-1, -1, 1).
            corners[0][c] = p[c] - sx * a[c] - sz * b[c];
            corners[1][c] = p[c] + sx * a[c] - sz * b[c];
            corners[2][c] = p[c] + sx * a[c] + sz * b[c];
            corners[3][c] = p[c] - sx * a[c] + sz * b[c];
            for (int q = 0; q < 4; q++) corners[q + 4][c] = corners[q][c] + h[c];
        }
        float normals[6][3];
        for (int c = 0; c < 3; c++) {
            normals[0][c] = -n3[c];
            normals[1][c] = n3[c];
            normals[2][c] = -b[c];
            normals[3][c] = a[c];
            normals[4][c] = b[c];
            normals[5][c] = -a[c];
        }
        const float* boxA = attribA ? attribA + 3 * i : zero;
        const float* boxB = attribB ? attribB + 3 * i : zero;
        // Output is placed by draw position k, input is read by box number i.
        size_t base = (size_t)k * VORN_BOX_VERTICES;
        for (int face = 0; face < 6; face++) {
            for (int q = 0; q < 4; q++) {
                // Corners are repeated for each face because every face carries its own normal,
                // hence 24 vertices and not 8.
                size_t v = base + face * 4 + q;
                int corner = faces[face][q];
                put3(batch->positions + 3 * v, corners[corner]);
                put3(batch->normals + 3 * v, normals[face]);
                put3(batch->unit1 + 3 * v, codes[corner]);
                put3(batch->unit0 + 3 * v, boxA);
                put3(batch->unit2 + 3 * v, boxB);
                // Without colors the array stays unwritten, and vornDrawBoxBatch then leaves the
                // color array disabled.
                if (colors) memcpy(batch->colors + 4 * v, colors + 4 * i, 4 * sizeof(float));
                batch->indices[v] = (uint32_t)v;
            }
        }
    }
    return 1;
}

void vornDrawBoxBatch(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                      const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                      Camera camera, int normalizeDirections, int depthSort, int stateFlags) {
    // Marks the arena's current position, so that the tmpfree below also releases what a failed
    // build had allocated.
    void* mark = tempmalloc(0);
    BoxBatch batch;
    int built = vornBuildBoxBatch(positions, directions, sizeFactors, colors, attribA, attribB, count, sizeX, sizeY,
                                  sizeZ, camera, normalizeDirections, depthSort, &batch);
    // The state chosen here stays in effect after the call: it is set before the push.
    vornBlendMode((uint32_t)stateFlags);
    if (built) {
        vornResetClientArrays();
        glPushAttrib(0x000FFFFF);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, batch.positions);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, batch.normals);
        if (colors) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, batch.colors);
        }
        // Not in numeric order: the corner codes go to unit 1, attribA to unit 0 and attribB to
        // unit 2. coords must keep the same order.
        const GLenum units[3] = {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB, GL_TEXTURE2_ARB};
        const float* coords[3] = {batch.unit1, batch.unit0, batch.unit2};
        for (int u = 0; u < 3; u++) {
            glClientActiveTextureARB(units[u]);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, coords[u]);
        }
        glDrawElements(GL_QUADS, VORN_BOX_VERTICES * batch.visible, GL_UNSIGNED_INT, batch.indices);
        // Drops the pointers into the arena before tmpfree gives that memory back.
        glPopClientAttrib();
        glPopAttrib();
    }
    tmpfree(mark);
}

void vornDrawBoxes(const float* positions, float* directions, const float* sizeFactors, const float* colors,
                   const float* attribA, const float* attribB, int count, float sizeX, float sizeY, float sizeZ,
                   Camera camera, int normalizeDirections, int depthSort, int stateFlags) {
    // 3,000,000 boxes make batches of 1,280,000, 1,280,000 and 440,000. Optional arrays that are
    // null stay null, with no offset added.
    for (int first = 0; first < count; first += VORN_BOX_BATCH) {
        int n = count - first < VORN_BOX_BATCH ? count - first : VORN_BOX_BATCH;
        vornDrawBoxBatch(positions + 3 * first, directions + 3 * first, sizeFactors ? sizeFactors + first : nullptr,
                         colors ? colors + 4 * first : nullptr, attribA ? attribA + 3 * first : nullptr,
                         attribB ? attribB + 3 * first : nullptr, n, sizeX, sizeY, sizeZ, camera,
                         normalizeDirections, depthSort, stateFlags);
    }
}
