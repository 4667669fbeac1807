#include "engine/boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "tests/support/gl_context.h"

namespace {

uint32_t bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

Camera lookDownZ() {
    Camera cam = vornOrbitCamera(0.0f, 5.0f);  // eye (0, 0, 5) looking at the origin
    return cam;
}

// Scratch released at the end of a test scope.
struct ArenaScope {
    void* mark = tempmalloc(0);
    ~ArenaScope() { tmpfree(mark); }
};

TEST(Radixsort, OrdersSignedZerosAndKeepsEqualKeysInInputOrder) {
    const float keys[] = {-1.0f, 0.5f, -0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 5; i++) sortKeys[i] = SortKey{keys[i], i};
    vornRadixsort(5);
    const int expectedIndex[] = {0, 2, 4, 1, 3};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(sortKeys[i].index, expectedIndex[i]) << i;
        EXPECT_EQ(bits(sortKeys[i].key), bits(keys[expectedIndex[i]])) << i;
    }

    // Many duplicates across the sign, small and large magnitudes: the same order as a
    // stable comparison sort.
    const int n = 20000;
    std::vector<SortKey> input(n);
    uint32_t state = 12345;
    for (int i = 0; i < n; i++) {
        state = state * 69069 + 1;
        int bucket = (int)(state >> 20) % 301 - 150;
        float key = bucket * 0.125f;
        if (bucket % 7 == 0) key *= 1e6f;
        if (bucket % 11 == 0) key *= 1e-6f;
        if (key == 0.0f) key = 0.25f;  // +0 and -0 are covered above
        input[i] = SortKey{key, i};
    }
    memcpy(sortKeys, input.data(), n * sizeof(SortKey));
    vornRadixsort(n);
    std::stable_sort(input.begin(), input.end(), [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
    for (int i = 0; i < n; i++) ASSERT_EQ(sortKeys[i].index, input[i].index) << i;
}

TEST(Radixsort, MoreKeysThanTheBufferIsReportedAndStaysInside) {
    for (int i = 0; i < VORN_SORT_KEYS; i++) sortKeys[i] = SortKey{(float)(VORN_SORT_KEYS - i), i};
    ReportCapture capture;
    vornRadixsort(VORN_SORT_KEYS + 1000);
    EXPECT_TRUE(capture.contains("dumbass"));
    EXPECT_EQ(sortKeys[0].index, VORN_SORT_KEYS - 1);
    EXPECT_EQ(sortKeys[VORN_SORT_KEYS - 1].index, 0);

    ReportCapture quiet;
    vornRadixsort(VORN_SORT_KEYS);
    EXPECT_TRUE(quiet.reports.empty());
}

TEST(BoxBatch, CullsKeysNotAboveZeroAndOrdersTheRest) {
    // Keys with the eye at z = 5 looking at the origin: z = 5 gives 0, z = 6 gives -0.2,
    // z = -3 gives 1.6 (beyond the target), z = 0 gives 1, z = 4 gives 0.2.
    const float nan = std::nanf("");
    std::vector<float> pos = {0, 0, 5, 3, 1, -3, 0, 0, 6, 1, 0, 0, 0, nan, 0, -2, 0, 4};
    std::vector<float> dir(pos.size(), 0.0f);
    for (size_t i = 0; i < dir.size(); i += 3) dir[i + 1] = 1.0f;
    int count = (int)pos.size() / 3;

    struct Case {
        int depthSort;
        std::vector<int> order;
    } cases[] = {
        {1, {1, 3, 5}},  // farthest first
        {0, {5, 3, 1}},  // descending box number
    };
    for (const Case& c : cases) {
        ArenaScope scope;
        BoxBatch batch;
        ASSERT_EQ(1, vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, count, 1, 1, 1,
                                       lookDownZ(), 0, c.depthSort, &batch));
        ASSERT_EQ(batch.visible, (int)c.order.size());
        for (int k = 0; k < batch.visible; k++) EXPECT_EQ(batch.order[k], c.order[k]) << c.depthSort << " " << k;
        EXPECT_FLOAT_EQ(batch.keys[c.depthSort ? 0 : 2], 1.6f);
        // Box k of the draw list is the k-th block of 24 vertices.
        for (int k = 0; k < batch.visible; k++) {
            const float* p = &pos[3 * batch.order[k]];
            EXPECT_FLOAT_EQ(batch.positions[3 * 24 * k + 1], p[1]);  // c0 sits at the base height
        }
        for (int v = 0; v < 24 * batch.visible; v++) ASSERT_EQ(batch.indices[v], (uint32_t)v);
    }
}

TEST(BoxBatch, UnsortedDrawOrderRunsFromTheLastBoxToTheFirst) {
    const int count = 9;
    std::vector<float> pos(3 * count), dir(3 * count, 0.0f);
    for (int i = 0; i < count; i++) {
        pos[3 * i] = (float)i;
        pos[3 * i + 2] = -(float)((i * 5) % 9);  // depths in a shuffled order, all in front
        dir[3 * i + 1] = 1.0f;
    }
    ArenaScope scope;
    BoxBatch batch;
    ASSERT_EQ(1, vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, count, 1, 1, 1,
                                   lookDownZ(), 0, 0, &batch));
    ASSERT_EQ(batch.visible, count);
    for (int k = 0; k < count; k++) EXPECT_EQ(batch.order[k], count - 1 - k);
}

// One box standing on p = (1, 2, 3) along n = (0, 1, 0) with sizes (0.5, 1, 2):
// a = n x (1, 0, 0) = (0, 0, -1), b = a x n = (1, 0, 0), height vector (0, 2, 0).
TEST(BoxBatch, VertexLayoutOfOneBox) {
    const float p[3] = {1, 2, 3};
    float n[3] = {0, 1, 0};
    const float corners[8][3] = {{-1, 2, 3.5f}, {-1, 2, 2.5f}, {3, 2, 2.5f}, {3, 2, 3.5f},
                                 {-1, 4, 3.5f}, {-1, 4, 2.5f}, {3, 4, 2.5f}, {3, 4, 3.5f}};
    const float codes[8][3] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},
                               {-1, 1, 1},  {-1, 1, -1},  {1, 1, -1},  {1, 1, 1}};
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    const float normals[6][3] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}};

    ArenaScope scope;
    BoxBatch batch;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float attribA[3] = {7, 8, 9};
    Camera cam = lookDownZ();
    cam.eye[2] = 10.0f;
    ASSERT_EQ(1, vornBuildBoxBatch(p, n, nullptr, colour, attribA, nullptr, 1, 0.5f, 1, 2, cam, 0, 1, &batch));
    ASSERT_EQ(batch.visible, 1);
    const float centre[3] = {1, 3, 3};
    for (int f = 0; f < 6; f++) {
        for (int q = 0; q < 4; q++) {
            int v = 4 * f + q, c = faces[f][q];
            for (int i = 0; i < 3; i++) {
                EXPECT_FLOAT_EQ(batch.positions[3 * v + i], corners[c][i]) << "vertex " << v;
                EXPECT_EQ(batch.normals[3 * v + i], normals[f][i]) << "vertex " << v;
                EXPECT_EQ(batch.unit1[3 * v + i], codes[c][i]) << "vertex " << v;
                EXPECT_EQ(batch.unit0[3 * v + i], attribA[i]);
                EXPECT_EQ(batch.unit2[3 * v + i], 0.0f);
            }
            for (int i = 0; i < 4; i++) EXPECT_EQ(batch.colors[4 * v + i], colour[i]);
        }
        // Each quad faces outward and runs counter-clockwise seen from outside.
        const float* v0 = &batch.positions[3 * (4 * f)];
        const float* v1 = v0 + 3;
        const float* v2 = v0 + 6;
        float e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        float e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        float outward = 0, dotNormal = 0;
        for (int i = 0; i < 3; i++) {
            outward += (v0[i] - centre[i]) * normals[f][i];
            dotNormal += cross[i] * normals[f][i];
        }
        EXPECT_GT(outward, 0.0f) << "face " << f;
        EXPECT_GT(dotNormal, 0.0f) << "face " << f;
    }
}

TEST(BoxBatch, SizeFactorsAttributesAndNormalisedDirections) {
    // Box 0 in front with a long direction, box 1 behind the eye with a long direction.
    const float pos[6] = {0, 0, 0, 0, 0, 9};
    float dir[6] = {0, 3, 0, 0, 0, 4};
    const float factors[2] = {2.0f, 1.0f};
    const float attribB[6] = {1, 2, 3, 4, 5, 6};
    ArenaScope scope;
    BoxBatch batch;
    ASSERT_EQ(1, vornBuildBoxBatch(pos, dir, factors, nullptr, nullptr, attribB, 2, 1, 1, 1, lookDownZ(), 1, 1, &batch));
    ASSERT_EQ(batch.visible, 1);
    // The visible box's direction is normalised in the caller's array, the culled one is not.
    EXPECT_EQ(dir[1], 1.0f);
    EXPECT_EQ(dir[5], 4.0f);
    // Factor 2 on unit axes: a 4 x 4 x 4 box; c0 = (-2, 0, 2), c6 = (2, 4, -2).
    EXPECT_FLOAT_EQ(batch.positions[0], -2.0f);
    EXPECT_FLOAT_EQ(batch.positions[2], 2.0f);
    EXPECT_FLOAT_EQ(batch.positions[3 * 5 + 0], 2.0f);  // vertex 5 is c6
    EXPECT_FLOAT_EQ(batch.positions[3 * 5 + 1], 4.0f);
    EXPECT_FLOAT_EQ(batch.positions[3 * 5 + 2], -2.0f);
    for (int v = 0; v < 24; v++) {
        EXPECT_EQ(batch.unit2[3 * v + 2], 3.0f);
        EXPECT_EQ(batch.unit0[3 * v], 0.0f);
    }
}

TEST(BoxBatch, ScratchLimitAndBatchesBeyondTheSortBuffer) {
    // 1,928 bytes per box: 17,403 boxes fit in an empty arena, 17,404 do not.
    ASSERT_EQ(vornArenaTop(), 0u);
    const int big = VORN_SORT_KEYS + 10;
    std::vector<float> pos(3 * big, 0.0f), dir(3 * big, 0.0f);
    for (int i = 0; i < big; i++) pos[3 * i + 2] = -1.0f - (float)(i % 1000);
    {
        ReportCapture capture;
        ArenaScope scope;
        BoxBatch batch;
        EXPECT_EQ(1, vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, 17403, 1, 1, 1,
                                       lookDownZ(), 0, 0, &batch));
        EXPECT_TRUE(capture.reports.empty());
    }
    {
        ReportCapture capture;
        ArenaScope scope;
        BoxBatch batch;
        EXPECT_EQ(0, vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, 17404, 1, 1, 1,
                                       lookDownZ(), 0, 0, &batch));
        EXPECT_TRUE(capture.contains("out of tempmalloc"));
    }
    // More boxes than sortKeys holds: unsorted, every box is still listed (last first);
    // sorted, the sort reports and only what its buffer holds is listed.
    {
        ReportCapture capture;
        ArenaScope scope;
        BoxBatch batch;
        vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, big, 1, 1, 1, lookDownZ(), 0, 0,
                          &batch);
        EXPECT_FALSE(capture.contains("dumbass"));
        EXPECT_EQ(batch.visible, big);
        EXPECT_EQ(batch.order[0], big - 1);
        EXPECT_EQ(batch.order[big - 1], 0);
    }
    {
        ReportCapture capture;
        ArenaScope scope;
        BoxBatch batch;
        vornBuildBoxBatch(pos.data(), dir.data(), nullptr, nullptr, nullptr, nullptr, big, 1, 1, 1, lookDownZ(), 0, 1,
                          &batch);
        EXPECT_TRUE(capture.contains("dumbass"));
        EXPECT_EQ(batch.visible, VORN_SORT_KEYS);
        EXPECT_FLOAT_EQ(batch.keys[0], 1005.0f / 5.0f);  // the farthest, z = -1000
    }
    EXPECT_EQ(vornArenaTop(), 0u);
}

// GL: two unit boxes on the view axis, the near one at z = 1, the far one at z = -2.
struct TwoBoxes {
    float pos[6] = {0, -1, 1, 0, -1, -2};
    float dir[6] = {0, 1, 0, 0, 1, 0};
    float colors[8] = {1, 0, 0, 1, 0, 0, 1, 1};
};

Pixel drawAndReadCentre(TwoBoxes& boxes, const float* colors, int depthSort, int flags) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera cam = lookDownZ();
    vornApplyCamera(cam);
    vornDrawBoxes(boxes.pos, boxes.dir, nullptr, colors, nullptr, nullptr, 2, 1, 1, 1, cam, 0, depthSort, flags);
    return testReadPixel(80, 45);
}

TEST(DrawBoxes, ColoursDrawOrderAndStateFlags) {
    testInitGL(160, 90);
    vornResetState(&vornBlack);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glUseProgramObjectARB(0);
    TwoBoxes boxes;

    // Without depth test the box drawn last covers the centre: sorted, the near one (box 0);
    // unsorted, box 0 as well since the order runs from the last box down.
    Pixel p = drawAndReadCentre(boxes, boxes.colors, 1, VORN_NODEPTH);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    std::swap(boxes.pos[2], boxes.pos[5]);  // box 1 is now the near one
    p = drawAndReadCentre(boxes, boxes.colors, 1, VORN_NODEPTH);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.r, 0);
    p = drawAndReadCentre(boxes, boxes.colors, 0, VORN_NODEPTH);
    EXPECT_EQ(p.r, 255);  // box 0, far but drawn last
    EXPECT_EQ(p.b, 0);

    // Without colours the current GL colour applies, and no colour array stays enabled.
    glColor4f(0, 1, 0, 1);
    p = drawAndReadCentre(boxes, nullptr, 1, 0);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    // Every box behind the eye: nothing drawn, and the flags still take effect after the call.
    boxes.pos[2] = boxes.pos[5] = 7.0f;
    p = drawAndReadCentre(boxes, boxes.colors, 1, VORN_NOCULL | VORN_ADD);
    EXPECT_EQ(p.r + p.g + p.b, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src, dst;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    drawAndReadCentre(boxes, boxes.colors, 1, VORN_CULLFRONT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint face;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_FRONT);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(vornArenaTop(), 0u);
}

}  // namespace
