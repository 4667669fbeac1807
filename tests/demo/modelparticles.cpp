// The model particle cloud: scattering points over a mesh (counts, placement, normals,
// centring, the capacity report) without GL, and frames of the effect on a headless context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/random.h"
#include "demo/modelparticles.h"
#include "demo/timeline.h"
#include "engine/capabilities.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "show/registry.h"
#include "tests/support/effect_scene.h"
#include "tests/support/gl_context.h"

// A mesh record over caller arrays; scattering reads only indices, positions, normals and centre.
struct TestMesh {
    std::vector<float> positions, normals;
    std::vector<int32_t> indices;
    Mesh mesh{};
    TestMesh(std::vector<float> p, std::vector<float> n, std::vector<int32_t> i, const float centre[3] = nullptr)
        : positions(p), normals(n), indices(i) {
        mesh.positions = positions.data();
        mesh.normals = normals.data();
        mesh.indices = indices.data();
        mesh.numVertices = (int32_t)positions.size() / 3;
        mesh.numTriangles = (int32_t)indices.size() / 3;
        for (int k = 0; k < 3; k++) mesh.center[k] = centre ? centre[k] : 0.0f;
    }
};

struct Scatter {
    float* positions = nullptr;
    float* normals = nullptr;
    int count = -1;
    ~Scatter() {
        free(positions);
        free(normals);
    }
};

// Random state advanced by n draws from s.
static uint32_t advanced(uint32_t s, long n) {
    for (long i = 0; i < n; i++) s = s * 69069u + 1u;
    return s;
}

TEST(Scatter, PointCountGrowsWithTheSquareOfThePerimeter) {
    struct Case {
        const char* what;
        std::vector<float> corners;
        int fixedCount;
        int expected;
    };
    const Case cases[] = {
        {"perimeter 0", {1, 2, 3, 1, 2, 3, 1, 2, 3}, 0, 1},
        {"perimeter 10", {0, 0, 0, 2.5f, 0, 0, 5, 0, 0}, 0, 31},   // trunc(0.3 x 100 + 1)
        {"perimeter 12", {0, 0, 0, 3, 0, 0, 0, 4, 0}, 0, 44},      // trunc(0.3 x 144 + 1)
        {"fixed count", {0, 0, 0, 3, 0, 0, 0, 4, 0}, 5, 5},
    };
    for (const Case& c : cases) {
        TestMesh m(c.corners, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2});
        vornRandState = 777;
        Scatter s;
        scatterPointsOnMesh(&m.mesh, 0.3f, c.fixedCount, &s.positions, &s.normals, &s.count, 0.0f, 0);
        EXPECT_EQ(s.count, c.expected) << c.what;
        EXPECT_EQ(vornRandState, advanced(777, 2L * c.expected)) << c.what << ": two draws per point";
    }
    // Triangles add up, in index order.
    TestMesh two({0, 0, 0, 2.5f, 0, 0, 5, 0, 0, 9, 9, 9}, std::vector<float>(12, 0.5f), {0, 1, 2, 3, 3, 3});
    Scatter s;
    scatterPointsOnMesh(&two.mesh, 0.3f, 0, &s.positions, &s.normals, &s.count, 0.0f, 0);
    ASSERT_EQ(s.count, 32);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(s.positions[31 * 3 + k], 9.0f);  // last point: the degenerate one
}

TEST(Scatter, PointsCoverTheTriangleWithInterpolatedNormals) {
    // Unit right triangle in z = 0: a point's (x, y) are its two weights.
    const float nA[3] = {0, 0, 1}, nB[3] = {2, 0, 1}, nC[3] = {0, -4, 1};
    TestMesh m({0, 0, 0, 1, 0, 0, 0, 1, 0}, {nA[0], nA[1], nA[2], nB[0], nB[1], nB[2], nC[0], nC[1], nC[2]},
               {0, 1, 2});
    vornRandState = 4242;
    Scatter s;
    scatterPointsOnMesh(&m.mesh, 0.0f, 2000, &s.positions, &s.normals, &s.count, 0.0f, 0);
    ASSERT_EQ(s.count, 2000);

    // The first point from the first two draws, u before v, folded into the triangle.
    vornRandState = 4242;
    float u = vornRandf(), v = vornRandf();
    if (u + v > 1) u = 1 - u, v = 1 - v;
    EXPECT_FLOAT_EQ(s.positions[0], u);
    EXPECT_FLOAT_EQ(s.positions[1], v);

    double sumU = 0, sumV = 0;
    for (int i = 0; i < s.count; i++) {
        float x = s.positions[3 * i], y = s.positions[3 * i + 1];
        // vornRandf reaches 1.0004659, so a folded weight can dip just below 0.
        EXPECT_GE(x, -0.0005f);
        EXPECT_GE(y, -0.0005f);
        EXPECT_LE(x + y, 1.0f + 1e-6f);
        EXPECT_FLOAT_EQ(s.positions[3 * i + 2], 0.0f);
        // Not renormalised: the plain blend of the corner normals.
        EXPECT_NEAR(s.normals[3 * i], 2 * x, 1e-5);
        EXPECT_NEAR(s.normals[3 * i + 1], -4 * y, 1e-5);
        EXPECT_FLOAT_EQ(s.normals[3 * i + 2], 1.0f);
        sumU += x;
        sumV += y;
    }
    // Uniform over the area: the mean is the centroid (1/3, 1/3).
    EXPECT_NEAR(sumU / s.count, 1.0 / 3, 0.02);
    EXPECT_NEAR(sumV / s.count, 1.0 / 3, 0.02);
}

TEST(Scatter, OffsetAlongTheNormalAndCentring) {
    const float centre[3] = {10, 20, 30};
    TestMesh m({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2}, centre);
    vornRandState = 99;
    Scatter plain;
    scatterPointsOnMesh(&m.mesh, 0.0f, 50, &plain.positions, &plain.normals, &plain.count, 0.0f, 0);
    vornRandState = 99;
    Scatter moved;
    scatterPointsOnMesh(&m.mesh, 0.0f, 50, &moved.positions, &moved.normals, &moved.count, 0.5f, 1);
    ASSERT_EQ(moved.count, 50);
    for (int i = 0; i < 50; i++) {
        EXPECT_FLOAT_EQ(moved.positions[3 * i], plain.positions[3 * i] - 10);
        EXPECT_FLOAT_EQ(moved.positions[3 * i + 1], plain.positions[3 * i + 1] - 20);
        EXPECT_FLOAT_EQ(moved.positions[3 * i + 2], 0.5f - 30);
    }
}

TEST(Scatter, RunningOutOfCapacityIsReportedAndKeepsWhatFits) {
    // The first triangle leaves room for one point; the second (all corners at 5) asks for many.
    TestMesh m({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, std::vector<float>(12, 0.0f), {0, 1, 2, 3, 3, 3});
    ReportCapture capture;
    Scatter s;
    scatterPointsOnMesh(&m.mesh, 0.0f, SCATTER_CAPACITY - 1, &s.positions, &s.normals, &s.count, 0.0f, 0);
    EXPECT_TRUE(capture.contains("oh shite, ran out of bling"));
    EXPECT_EQ(capture.reports.size(), 1u);
    ASSERT_EQ(s.count, SCATTER_CAPACITY);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(s.positions[3 * (SCATTER_CAPACITY - 1) + k], 5.0f);
}

// ---------------------------------------------------------------- frames of the effect

static const int W = 160, H = 90;

// A small sphere-like model, radius 10, written as OBJ.
static const char* writeModel() {
    static const char* path = "/tmp/vorn_test_modelparticles.obj";
    FILE* f = fopen(path, "w");
    const int rings = 12, segments = 24;
    for (int r = 0; r <= rings; r++)
        for (int s = 0; s < segments; s++) {
            double a = M_PI * r / rings, b = 2 * M_PI * s / segments;
            double bump = 10.0 + 1.5 * sin(3 * b) * sin(a);
            fprintf(f, "v %f %f %f\n", bump * sin(a) * sin(b) + 3, bump * cos(a) - 2, bump * sin(a) * cos(b));
        }
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            int i0 = r * segments + s + 1, i1 = r * segments + (s + 1) % segments + 1;
            int i2 = i0 + segments, i3 = i1 + segments;
            fprintf(f, "f %d %d %d\nf %d %d %d\n", i0, i2, i1, i1, i2, i3);
        }
    fclose(f);
    return path;
}

class ModelParticlesFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        testParticleChecks();
        modelParticlesLoad(writeModel());
        testParticleScene(W, H);
        testSetTrack(trackCamDist, 30);
        testSetTrack(trackCamYpos, 6);
        testSetTrack(trackCamFov, 60);
        testSetTrack(trackPdeformFrq, 0.25f);
    }
    std::vector<unsigned char> frame(float pattern) { return testRenderFrame(modelParticlesRender, pattern); }
};

TEST_F(ModelParticlesFrame, TheCloudIsDrawnOverTheSkyAndMovesWithTheTracks) {
    ASSERT_GT(modelParticlesCloud.count, 1000);
    testSetTrack(trackPdeformPow, 0);
    testSetTrack(trackPdeformRet, 1);
    std::vector<unsigned char> first = frame(12.0f);
    long lo = 255 * 3, hi = 0;
    for (int i = 0; i < W * H; i++) {
        long v = first[4 * i] + first[4 * i + 1] + first[4 * i + 2];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(hi, 60) << "not black";
    EXPECT_GT(hi - lo, 60) << "not one flat colour";

    // Compare the particle-target depth: the cloud sits about 30 units from the eye in the middle.
    std::vector<float> depth((size_t)640 * 480);
    vornPushTarget(shared.particleTarget);
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glReadPixels(0, 0, 640, 480, GL_RED, GL_FLOAT, depth.data());
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    vornPopTarget();
    int near = 0;
    for (int y = 200; y < 280; y++)
        for (int x = 280; x < 360; x++) near += depth[y * 640 + x] > 15 && depth[y * 640 + x] < 45;
    EXPECT_GT(near, 400) << "sprites in the middle of the particle target";

    // Deforming moves the sprites: a later frame differs.
    testSetTrack(trackPdeformPow, 2);
    testSetTrack(trackPdeformRet, 0);
    frame(12.5f);
    std::vector<unsigned char> moved = frame(13.0f);
    long changed = 0;
    for (int i = 0; i < W * H * 4; i++) changed += std::abs(moved[i] - first[i]) > 24;
    EXPECT_GT(changed, W * H / 20);
}

TEST_F(ModelParticlesFrame, FullReturnKeepsTheModelShape) {
    testSetTrack(trackPdeformPow, 8);
    testSetTrack(trackPdeformRet, 1);
    frame(14.0f);
    frame(14.2f);
    std::vector<float> home = testReadTexels(modelParticlesState.homeTarget);
    std::vector<float> now = testReadTexels(modelParticlesState.currentTarget);
    int n = modelParticlesState.homeTarget->width;
    for (int i = 0; i < modelParticlesCloud.count; i += 97)
        for (int k = 0; k < 3; k++) ASSERT_NEAR(now[4 * i + k], home[4 * i + k], 1e-4) << i << " of " << n * n;
    // The cloud is centred on the model's mean vertex position.
    double mean[3] = {0, 0, 0};
    for (int i = 0; i < modelParticlesCloud.count; i++)
        for (int k = 0; k < 3; k++) mean[k] += home[4 * i + k];
    for (int k = 0; k < 3; k++) EXPECT_NEAR(mean[k] / modelParticlesCloud.count, 0.0, 0.5) << k;
}
