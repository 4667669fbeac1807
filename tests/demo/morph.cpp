// Morphing heads: the solid voxeliser (closed, open and corner-on-row meshes), the edge walk,
// the wrapping blur and its bytes, the volume fit; then the start-up and frames on a real context.
#include "demo/morph.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/lifecycle.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

namespace {

const int N = MORPH_GRID;

bool voxel(const std::vector<uint32_t>& bits, int x, int y, int z) {
    return (bits[z * 512 + y * 4 + x / 32] >> (x % 32)) & 1;
}

// A triangle soup with positions already in voxel coordinates.
struct Soup {
    std::vector<float> positions;
    std::vector<MeshTriangle> triangles;
    int vertex(float x, float y, float z) {
        positions.insert(positions.end(), {x, y, z});
        return (int)positions.size() / 3 - 1;
    }
    void triangle(int a, int b, int c) {
        MeshTriangle t = {};
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        triangles.push_back(t);
    }
    std::vector<uint32_t> voxelize() const {
        std::vector<uint32_t> bits(MORPH_BIT_WORDS, 0xdeadbeef);  // the voxeliser clears it
        voxelizeMesh(bits.data(), N, N, N, 1.0f, positions.data(), triangles.data(), (int)triangles.size(), 0, 0, 0);
        return bits;
    }
};

// Axis-aligned box [lo, hi]^3 as 12 triangles; skipTop leaves out the two at z = hi.
Soup boxSoup(float lo, float hi, bool skipTop = false) {
    Soup s;
    int v[8];
    for (int i = 0; i < 8; i++) v[i] = s.vertex(i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo);
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int f = 0; f < 6; f++) {
        if (skipTop && f == 1) continue;
        s.triangle(v[faces[f][0]], v[faces[f][1]], v[faces[f][2]]);
        s.triangle(v[faces[f][0]], v[faces[f][2]], v[faces[f][3]]);
    }
    return s;
}

// Octahedron |x - c| + |y - c| + |z - c| <= r: four of its corners share the row y = c.
Soup octahedronSoup(float c, float r) {
    Soup s;
    int px = s.vertex(c + r, c, c), nx = s.vertex(c - r, c, c), py = s.vertex(c, c + r, c),
        ny = s.vertex(c, c - r, c), pz = s.vertex(c, c, c + r), nz = s.vertex(c, c, c - r);
    int xs[2] = {px, nx}, ys[2] = {py, ny}, zs[2] = {pz, nz};
    for (int a : xs)
        for (int b : ys)
            for (int d : zs) s.triangle(a, b, d);
    return s;
}

TEST(Voxelize, ClosedBoxFillsExactlyTheVoxelsInside) {
    // Voxel coordinate v is inside when lo < v <= hi on every axis; integer corners put the
    // box's top and bottom rows exactly on voxel rows.
    struct Case {
        float lo, hi;
        int first, last;
    } cases[] = {{10.5f, 20.5f, 11, 20}, {10.0f, 20.0f, 11, 20}, {-5.0f, 140.0f, 0, 127}};
    for (const Case& c : cases) {
        std::vector<uint32_t> bits = boxSoup(c.lo, c.hi).voxelize();
        int wrong = 0;
        for (int z = 0; z < N; z++)
            for (int y = 0; y < N; y++)
                for (int x = 0; x < N; x++) {
                    auto in = [&](int v) { return v >= c.first && v <= c.last; };
                    wrong += voxel(bits, x, y, z) != (in(x) && in(y) && in(z));
                }
        EXPECT_EQ(wrong, 0) << "box " << c.lo << ".." << c.hi;
    }
}

TEST(Voxelize, OctahedronMatchesItsInsideAwayFromTheSurface) {
    // The integer centre puts four corners on one voxel row, in the middle of each side triangle.
    for (float c : {64.3f, 64.0f}) {
        const float r = 30.0f;
        std::vector<uint32_t> bits = octahedronSoup(c, r).voxelize();
        int wrong = 0, inside = 0;
        for (int z = 0; z < N; z++)
            for (int y = 0; y < N; y++)
                for (int x = 0; x < N; x++) {
                    float d = fabsf(x - c) + fabsf(y - c) + fabsf(z - c) - r;
                    if (fabsf(d) < 0.01f) continue;  // on the surface: either side is right
                    inside += d < 0;
                    wrong += voxel(bits, x, y, z) != (d < 0);
                }
        EXPECT_EQ(wrong, 0) << "centre " << c;
        EXPECT_GT(inside, 30000) << "centre " << c;
    }
}

TEST(Voxelize, OpenMeshFillsColumnsThroughTheHoleToTheTop) {
    std::vector<uint32_t> bits = boxSoup(10.5f, 20.5f, true).voxelize();
    for (int z = 0; z < N; z++) {
        EXPECT_EQ(voxel(bits, 15, 15, z), z >= 11) << z;  // through the missing top face
        EXPECT_FALSE(voxel(bits, 30, 15, z)) << z;       // beside the box
    }
}

TEST(Voxelize, EdgeWalkWritesTheSlotOfItsDirectionForRowsAboveTheLowerEnd) {
    for (auto& row : morphEdges) row[0] = row[1] = -99;
    rasterizeEdge(0.5f, 2.5f, 10.5f, 12.5f, N);  // rising: slot 0, x = y - 2 on row y
    rasterizeEdge(40.0f, 30.0f, 20.0f, 20.0f, N);  // falling: slot 1, integer ends
    for (int y = 0; y < N; y++) {
        EXPECT_EQ(morphEdges[y][0], y >= 3 && y <= 12 ? y - 1 : -99) << y;
        // x = 20 + 2 (y - 20) on rows 21..30; the upper end's own row is written too.
        EXPECT_EQ(morphEdges[y][1], y >= 21 && y <= 30 ? 2 * y - 19 : -99) << y;
    }
    // Rows outside the table are skipped.
    rasterizeEdge(5.0f, -10.5f, 5.0f, 300.0f, N);
    EXPECT_EQ(morphEdges[0][0], 6);
    EXPECT_EQ(morphEdges[N - 1][0], 6);
}

struct Volumes {
    std::vector<uint32_t> bits = std::vector<uint32_t>(MORPH_BIT_WORDS, 0);
    std::vector<float> a = std::vector<float>(N * N * N), b = std::vector<float>(N * N * N);
    std::vector<unsigned char> staging = std::vector<unsigned char>(4 * N * N * N, 77);
    void set(int x, int y, int z) { bits[z * 512 + y * 4 + x / 32] |= 1u << (x % 32); }
    unsigned char at(int x, int y, int z, int k) const { return staging[4 * (x + N * y + N * N * z) + k]; }
    void run(int channel) { morphDensityBytes(bits.data(), a.data(), b.data(), staging.data(), channel); }
};

TEST(Density, LargeSolidReachesByte130AndEmptySpaceStaysZero) {
    Volumes v;
    for (int z = 20; z < 80; z++)
        for (int y = 20; y < 80; y++)
            for (int x = 20; x < 80; x++) v.set(x, y, z);
    v.run(1);
    EXPECT_EQ(v.at(50, 50, 50, 1), 130);  // 0.8^3 = 0.512
    EXPECT_EQ(v.at(100, 100, 100, 1), 0);
    EXPECT_EQ(v.at(2, 50, 50, 1), 0);
    // Near a face the value falls off over the four taps.
    EXPECT_GT(v.at(50, 50, 80, 1), 0);
    EXPECT_LT(v.at(50, 50, 80, 1), 130);
    // Other channels are not touched.
    EXPECT_EQ(v.at(50, 50, 50, 0), 77);
    EXPECT_EQ(v.at(50, 50, 50, 2), 77);
}

TEST(Density, BlurTapsTwoBelowAndOneAboveAndWrapsAtTheEdges) {
    Volumes v;
    v.set(0, 0, 0);
    v.run(0);
    auto reached = [](int c) { return c == 127 || c <= 2; };  // out(c) reads in(c - 2 .. c + 1)
    int wrong = 0;
    for (int z = 0; z < N; z++)
        for (int y = 0; y < N; y++)
            for (int x = 0; x < N; x++) {
                int expected = reached(x) && reached(y) && reached(z) ? 2 : 0;  // 0.2^3 * 255 = 2.04
                wrong += v.at(x, y, z, 0) != expected;
            }
    EXPECT_EQ(wrong, 0);
}

TEST(Density, FitPutsTheLargestAxisInTheMiddleEightyPercentAndCentresEveryAxis) {
    // A box off the origin: x -1..1, y 1..5 (the largest), z 0..1.
    const float positions[] = {-1, 1, 0, 1, 5, 1, 0.25f, 3, 0.5f};
    float s, offset[3];
    morphVolumeFit(positions, 3, &s, offset);
    EXPECT_FLOAT_EQ(s * 1 + offset[1], 12.8f);
    EXPECT_FLOAT_EQ(s * 5 + offset[1], 115.2f);
    // The smaller axes keep the same scale, centred: equal margins on both sides.
    EXPECT_FLOAT_EQ(s * -1 + offset[0], 128 - (s * 1 + offset[0]));
    EXPECT_FLOAT_EQ(s * 0 + offset[2], 128 - (s * 1 + offset[2]));
    EXPECT_FLOAT_EQ(s * 0.5f + offset[2], 64.0f);
}

TEST(Density, FitRefusesModelsWithoutExtent) {
    const float nan = std::nanf("");
    const float one[] = {1, 2, 3};
    const float same[] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    const float notNumbers[] = {nan, 1, 1, 0, 0, 0};
    const float infinite[] = {0, 0, 0, INFINITY, 1, 1};
    struct Case {
        const char* name;
        const float* positions;
        int count;
    } cases[] = {{"no positions", nullptr, 0}, {"one point", one, 1}, {"one point three times", same, 3},
                 {"not a number", notNumbers, 2}, {"infinite", infinite, 2}};
    for (const Case& c : cases) {
        float s = 7, offset[3] = {7, 7, 7};
        EXPECT_EQ(morphVolumeFit(c.positions, c.count, &s, offset), 0) << c.name;
        EXPECT_EQ(s, 0.0f) << c.name;
        for (float o : offset) EXPECT_EQ(o, 0.0f) << c.name;
    }
    const float flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};  // one flat triangle still has an extent
    float s, offset[3];
    EXPECT_EQ(morphVolumeFit(flat, 3, &s, offset), 1);
    EXPECT_FLOAT_EQ(s, 128 / 1.25f);
}

// A head that cannot fill the volume is a report naming its file, not a read past its arrays.
TEST(MorphHeads, ModelsTooSmallToVoxeliseAreReportedWithTheirFile) {
    testInitGL(64, 36);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"empty", ""}, {"one position", "v 1 2 3\n"}, {"positions only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
                 {"one point as a face", "v 1 1 1\nf 1 1 1\n"}};
    for (const Case& c : cases) {
        std::string path = "/tmp/vorn_head_" + std::to_string(getpid()) + ".obj";
        FILE* f = fopen(path.c_str(), "wb");
        fputs(c.text, f);
        fclose(f);
        ReportCapture capture;
        EXPECT_EQ(morphLoadHead(path.c_str()), nullptr) << c.name;
        ASSERT_EQ(capture.reports.size(), 1u) << c.name;
        EXPECT_NE(capture.last().find("head model too small to voxelise: " + path), std::string::npos)
            << c.name << ": " << capture.last();
        unlink(path.c_str());
    }
    ReportCapture capture;
    Mesh* head = morphLoadHead("data/raskolo.obj");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(capture.reports.empty());
}

// ---------------------------------------------------------------- on a real context

const int W = 160, H = 90;

class MorphGL : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        loadShaders();
        shared.mainTarget = vornCreateTarget(W, H, 0);
        shared.halfTarget = vornCreateTarget(W / 2, H / 2, 0);
        shared.sphereMesh = vornCreateSphere(32, 32, VORN_MESH_TANGENTS);
        shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
        // Stand-in heads: a sphere in red, a cube in green.
        morphSetup(vornCreateSphere(24, 24, 0), vornCreateCube(1.0f, 0));
        morphLoadTextures();
        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(60.0);
        musicOpen();
        registerTracks("tests/fixtures/no-such-folder/sync");
        musicPlay();
    }
    void SetUp() override {
        for (int i = 0; i < SYNC_TRACK_COUNT; i++) testSetTrack(*syncTrackHandle(i), 0);
        testSetTrack(trackCamDist, 4);
        testSetTrack(trackCamYpos, 1);
        testSetTrack(trackCamFov, 60);
        testSetTrack(trackTgtY, 1);
        testSetTrack(trackOmorfDistance, 1.2f);
        testSetTrack(trackOmorfAccuracy, 1);
        testSetTrack(trackOmorfMorph, 0.5f);
    }
    // One frame into the main target, read back as RGB.
    std::vector<unsigned char> frame(float t) {
        vornPushTarget(shared.mainTarget);
        morphRender(t);
        EXPECT_EQ(targetDepth, 1);
        std::vector<unsigned char> pixels(W * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        vornPopTarget();
        return pixels;
    }
};

TEST_F(MorphGL, VolumeHoldsTheFirstHeadInRedAndTheSecondInGreen) {
    std::vector<unsigned char> texels(4 * N * N * N);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_3D, morph.volume);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    auto at = [&](int x, int y, int z, int k) { return texels[4 * (x + N * y + N * N * z) + k]; };
    EXPECT_EQ(at(64, 64, 64, 0), 130);
    EXPECT_EQ(at(64, 64, 64, 1), 130);
    EXPECT_EQ(at(2, 2, 2, 0), 0);
    EXPECT_EQ(at(2, 2, 2, 1), 0);
    // Along a diagonal the cube reaches further than the sphere.
    EXPECT_EQ(at(25, 25, 25, 0), 0);
    EXPECT_EQ(at(25, 25, 25, 1), 130);
    // The heads were rescaled in place: the largest padded extent spans the volume.
    EXPECT_FLOAT_EQ(fabsf(morph.headB->positions[0]), 51.2f);
}

TEST_F(MorphGL, PairFramesShowTheHeadsOverTheSkyAndMoveWithTime) {
    testSetTrack(trackOmorfDistort, 1);
    testSetTrack(trackOmorfDistort2, 1);
    std::vector<unsigned char> a = frame(1.0f), b = frame(1.3f);
    int distinct = 0, changed = 0, bright = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        distinct += a[i] != a[0] || a[i + 1] != a[1] || a[i + 2] != a[2];
        changed += abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 24;
        bright += a[i] + a[i + 1] + a[i + 2] > 60;
    }
    EXPECT_GT(distinct, W * H / 2);
    EXPECT_GT(bright, W * H / 20);
    EXPECT_GT(changed, 40);  // the heads ripple; the sky stays
    EXPECT_LT(changed, W * H / 2);

    // The pair stands at -d and +d; with distance 0 both boxes are at the origin.
    EXPECT_FLOAT_EQ(morph.pairPositions[0], 1.2f);
    EXPECT_FLOAT_EQ(morph.pairPositions[3], -1.2f);
    testSetTrack(trackOmorfDistance, 0);
    frame(1.0f);
    for (int k = 0; k < 6; k++) EXPECT_EQ(morph.pairPositions[k], 0.0f) << k;
}

TEST_F(MorphGL, LatticeReplacesThePairAboveNinePointFive) {
    testSetTrack(trackCamDist, 30);
    testSetTrack(trackCamYpos, 8);
    testSetTrack(trackTgtY, 0);
    auto covered = [](const std::vector<unsigned char>& with, const std::vector<unsigned char>& without) {
        int n = 0;
        for (size_t i = 0; i < with.size(); i += 3)
            n += abs(with[i] - without[i]) + abs(with[i + 1] - without[i + 1]) + abs(with[i + 2] - without[i + 2]) > 30;
        return n;
    };
    testSetTrack(trackOmorfAccuracy, 0.25f);
    testSetTrack(trackGrtzFade[0], 9.5f);
    EXPECT_EQ(morphLatticeMode(), 0);
    std::vector<unsigned char> pair = frame(2.0f);
    testSetTrack(trackGrtzFade[0], 9.51f);
    EXPECT_EQ(morphLatticeMode(), 1);
    std::vector<unsigned char> lattice = frame(2.0f);
    // Seen from 30 units the 18-unit lattice covers far more of the picture than two boxes.
    EXPECT_GT(covered(lattice, pair), W * H / 10);
    // A.z of every lattice box is its x position.
    for (int i = 0; i < MORPH_LATTICE_BOXES; i += 97)
        EXPECT_EQ(morph.latticeAttrib[3 * i + 2], morph.latticePositions[3 * i]) << i;
}

}  // namespace
