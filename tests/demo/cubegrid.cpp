// The cube grid effect: the grid layout and the orbit camera without GL, then whole frames
// through a real context with constant camera tracks: content, time, the eye-distance
// image, the cleared target, the target stack and the one random draw per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "base/random.h"
#include "demo/cubegrid.h"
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

TEST(CubeGridLayout, TwentyFiveUprightBoxesTileOneBlock) {
    cubeGridInit();
    struct Case {
        int n;
        float x, z;
    } cases[] = {{0, -4, -4}, {1, -2, -4}, {4, 4, -4}, {5, -4, -2}, {12, 0, 0}, {19, 4, 2}, {24, 4, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(cubeGridPositions[3 * c.n + 0], c.x) << "box " << c.n;
        EXPECT_EQ(cubeGridPositions[3 * c.n + 1], 0.0f) << "box " << c.n;
        EXPECT_EQ(cubeGridPositions[3 * c.n + 2], c.z) << "box " << c.n;
    }
    // Every base point is distinct and on the 2-unit lattice; all directions point up.
    for (int n = 0; n < CUBE_GRID_COUNT; n++) {
        EXPECT_EQ(cubeGridDirections[3 * n + 0], 0.0f);
        EXPECT_EQ(cubeGridDirections[3 * n + 1], 1.0f);
        EXPECT_EQ(cubeGridDirections[3 * n + 2], 0.0f);
        for (int m = 0; m < n; m++)
            EXPECT_FALSE(cubeGridPositions[3 * n] == cubeGridPositions[3 * m] &&
                         cubeGridPositions[3 * n + 2] == cubeGridPositions[3 * m + 2])
                << n << " and " << m;
    }
}

TEST(CubeGridCamera, OrbitsAtTheTrackHeight) {
    struct Case {
        float rot, dist, ypos;
        float x, y, z;
    } cases[] = {{0, 10, 5, 0, 5, 10}, {1, 10, 5, 0, 5, -10}, {0.5f, 10, -2, 10, -2, 0}, {1.5f, 4, 26, -4, 26, 0}};
    for (const Case& c : cases) {
        Camera cam = cubeGridCamera(c.rot, c.dist, c.ypos);
        EXPECT_NEAR(cam.eye[0], c.x, 1e-3) << "rot " << c.rot;
        EXPECT_FLOAT_EQ(cam.eye[1], c.y) << "rot " << c.rot;
        EXPECT_NEAR(cam.eye[2], c.z, 1e-3) << "rot " << c.rot;
        EXPECT_EQ(cam.target[0], 0.0f);
        EXPECT_EQ(cam.target[1], 0.0f);
        EXPECT_EQ(cam.target[2], 0.0f);
        EXPECT_EQ(cam.fov, 90.0f);
        EXPECT_EQ(cam.near, 0.1f);
        EXPECT_EQ(cam.far, 1000.0f);
    }
}

static const int W = 160, H = 90;

struct Image {
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[4 * (y * W + x)]; }
    long brightness() const {
        long sum = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum;
    }
};

class CubeGrid : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        // Only what the effect reads, made as the timeline makes it.
        shared.floatSceneTarget = vornCreateTargetPair(W, H, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_LUMINANCE32F_ARB,
                                                       GL_LUMINANCE, GL_FLOAT);
        shared.occlusionTarget = vornCreateTargetFormat(640, 480, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
        shared.mainTarget = vornCreateTarget(W, H, 0);
        shared.noiseTexture = vornNoiseTexture(256, 256, 0);
        shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
        for (const ShaderTableEntry& e : shaderTable)
            if (e.program == &shaderRaycube || e.program == &shaderSsao || e.program == &shaderSsaocombine)
                *e.program = vornLoadShader(e.name, e.vertexPath, e.fragmentPath, "");
        cubeGridInit();
        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(10.0);
        musicOpen();
        registerTracks("tests/fixtures/no-such-folder/sync");
        musicPlay();
    }
    void SetUp() override {
        testSetTrack(trackCamRot, 0.25f);
        testSetTrack(trackCamDist, 8);
        testSetTrack(trackCamYpos, 5);
    }
    // One frame of the effect into the main target, as the timeline calls it.
    Image frame(float t) {
        vornPushTarget(shared.mainTarget);
        cubeGridRender(t);
        Image image;
        image.rgba.resize(4 * W * H);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        vornPopTarget();
        return image;
    }
};

TEST_F(CubeGrid, DrawsTheGridOverABlackBackground) {
    // Whatever the main target held is cleared.
    vornPushTarget(shared.mainTarget);
    vornResetState(&vornWhite);
    vornPopTarget();
    Image image = frame(5.0f);
    const unsigned char* corner = image.at(0, H - 1);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    // The block covers a good part of the picture with many different colours.
    int lit = 0;
    std::map<int, int> colours;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const unsigned char* p = image.at(x, y);
            if (p[0] + p[1] + p[2] > 8) lit++;
            colours[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)]++;
        }
    EXPECT_GT(lit, W * H / 10);
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(CubeGrid, MovesWithTimeAndWithTheCamera) {
    Image a = frame(5.0f), b = frame(5.3f);
    int changed = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                std::abs(a.rgba[i + 2] - b.rgba[i + 2]) > 12)
            changed++;
    EXPECT_GT(changed, W * H / 20);
    testSetTrack(trackCamDist, 40);  // farther away the block looks smaller and darker on average
    Image far = frame(5.0f);
    EXPECT_LT(far.brightness(), a.brightness());
}

TEST_F(CubeGrid, SceneHoldsTheEyeDistanceOfEachHit) {
    // Looking steeply down at the block's centre from 20 units above it.
    testSetTrack(trackCamRot, 0);
    testSetTrack(trackCamDist, 6);
    testSetTrack(trackCamYpos, 20);
    frame(3.0f);
    vornPushTarget(shared.floatSceneTarget);
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    float centre = 0, corner = -1;
    glReadPixels(W / 2, H / 2, 1, 1, GL_RED, GL_FLOAT, &centre);
    glReadPixels(0, 0, 1, 1, GL_RED, GL_FLOAT, &corner);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    vornPopTarget();
    // The ray to the origin crosses the block's top (y = 2) at 18.8 and its floor at 20.9.
    float toOrigin = std::sqrt(6.0f * 6.0f + 20.0f * 20.0f);
    EXPECT_GT(centre, toOrigin * 18.0f / 20.0f - 0.05f);
    EXPECT_LT(centre, toOrigin + 0.05f);
    EXPECT_EQ(corner, 0.0f);
}

TEST_F(CubeGrid, LeavesTheMainTargetCurrentAndDrawsOneRandomValue) {
    vornPushTarget(shared.mainTarget);
    int depth = targetDepth;
    vornRandState = 12345;
    cubeGridRender(1.0f);
    EXPECT_EQ(targetDepth, depth);
    EXPECT_EQ(targetStack[targetDepth], shared.mainTarget);
    EXPECT_EQ(vornRandState, 12345u * 69069u + 1u);
    vornPopTarget();
}
