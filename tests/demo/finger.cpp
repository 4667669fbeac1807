// The relief effect: its grid of points and texel centres, the model pass camera and
// rotation, and whole frames on a real headless context with a small sphere as the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/constants.h"
#include "base/random.h"
#include "demo/finger.h"
#include "demo/greetings.h"
#include "demo/timeline.h"
#include "engine/capabilities.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/texture.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

TEST(ReliefGrid, PointsRunAlongRowsWithTheirTexelCentres) {
    std::vector<float> positions((size_t)FINGER_POINTS * 3), centres((size_t)FINGER_POINTS * 2);
    fingerGridPositions(positions.data());
    fingerGridTexelCentres(centres.data());
    struct Case {
        int index;
        float x, y, s, t;
    } cases[] = {
        {0, -1.0f, -1.0f, 0.5f / 512, 0.5f / 512},
        {1, -1.0f + 1.0f / 256, -1.0f, 1.5f / 512, 0.5f / 512},
        {511, 0.99609375f, -1.0f, 511.5f / 512, 0.5f / 512},
        {512, -1.0f, -1.0f + 1.0f / 256, 0.5f / 512, 1.5f / 512},
        {256 * 512 + 256, 0.0f, 0.0f, 256.5f / 512, 256.5f / 512},
        {FINGER_POINTS - 1, 0.99609375f, 0.99609375f, 511.5f / 512, 511.5f / 512},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(positions[3 * c.index + 0], c.x) << c.index;
        EXPECT_FLOAT_EQ(positions[3 * c.index + 1], c.y) << c.index;
        EXPECT_FLOAT_EQ(positions[3 * c.index + 2], 0.0f) << c.index;
        EXPECT_FLOAT_EQ(centres[2 * c.index + 0], c.s) << c.index;
        EXPECT_FLOAT_EQ(centres[2 * c.index + 1], c.t) << c.index;
    }
}

TEST(ReliefCamera, OrbitsHalfATurnPerPatternAndTumblesTheModel) {
    Camera start = fingerCamera(0.0f);
    EXPECT_NEAR(start.eye[0], 0.0f, 1e-4);
    EXPECT_NEAR(start.eye[1], 0.0f, 1e-4);
    EXPECT_NEAR(start.eye[2], 150.0f, 1e-4);
    EXPECT_FLOAT_EQ(start.target[0] + start.target[1] + start.target[2], 0.0f);
    EXPECT_FLOAT_EQ(start.near, 0.1f);
    EXPECT_FLOAT_EQ(start.far, 2048.0f);

    // Half a pattern: a quarter turn, the eye on +x at radius 150 + 50 sin(2.721 / 2).
    Camera half = fingerCamera(0.5f);
    double radius = 150.0 + 50.0 * std::sin(2.721 * 0.5);
    EXPECT_NEAR(half.eye[0], radius * std::sin(0.5 * VORN_PI), 1e-3);
    EXPECT_NEAR(half.eye[1], 128.0 * std::sin(1.827 * 0.5), 1e-3);
    EXPECT_NEAR(half.eye[2], radius * std::cos(0.5 * VORN_PI), 1e-3);

    float degrees, axis[3];
    fingerModelRotation(0.0f, &degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    fingerModelRotation(2.25f, &degrees, axis);
    EXPECT_FLOAT_EQ(degrees, 810.0f);
    EXPECT_NEAR(axis[0], std::sin(4.721 * 2.25), 1e-6);
    EXPECT_NEAR(axis[1], std::sin(6.277 * 2.25), 1e-6);
    EXPECT_NEAR(axis[2], std::sin(5.123 * 2.25), 1e-6);
}

// A UV sphere of radius 50 at the origin, faces counter-clockwise seen from outside.
static std::string writeSphereModel() {
    std::string path = testing::TempDir() + "relief_sphere.obj";
    FILE* f = fopen(path.c_str(), "w");
    const int rings = 24, segments = 32;
    for (int i = 0; i <= rings; i++)
        for (int k = 0; k <= segments; k++) {
            double p = VORN_PI * i / rings, a = 2 * VORN_PI * k / segments;
            fprintf(f, "v %f %f %f\nvt %f %f\n", 50 * std::sin(p) * std::sin(a), 50 * std::cos(p),
                    50 * std::sin(p) * std::cos(a), (double)k / segments, (double)i / rings);
        }
    for (int i = 0; i < rings; i++)
        for (int k = 0; k < segments; k++) {
            int a = i * (segments + 1) + k + 1, b = a + segments + 1;
            fprintf(f, "f %d/%d %d/%d %d/%d\n", a, a, b, b, b + 1, b + 1);
            fprintf(f, "f %d/%d %d/%d %d/%d\n", a, a, b + 1, b + 1, a + 1, a + 1);
        }
    fclose(f);
    return path;
}

static const int W = 160, H = 90;

class Relief : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        vornCheckPointSprite();
        vornInitVBO();
        vornCheckFloatTextures();
        shared.noiseTexture = vornNoiseTexture(256, 256, 0);
        shared.cubeMesh = vornCreateCube(1.0f, VORN_MESH_TANGENTS);
        shared.mainTarget = vornCreateTarget(W, H, 0);
        fingerInitModel(writeSphereModel().c_str());
        loadShaders();
        brickColor = vornLoadTexture("data/bricks_cb_COLOR.jpg", nullptr, 0);
        shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
        shared.titleImage1 = vornLoadTexture("data/mf2_c.jpg", "data/mf2_a.jpg", 0);

        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(10.0);
        musicOpen();
        registerTracks("tests/fixtures/no-such-folder/sync");
        musicPlay();
        for (int i = 0; i < SYNC_TRACK_COUNT; i++) testSetTrack(*syncTrackHandle(i), 0);
        testSetTrack(trackCamDist, 2.6f);  // the sync camera a little in front of the grid
        testSetTrack(trackCamYpos, 0.5f);
        testSetTrack(trackCamRot, 0.1f);
        testSetTrack(trackCamFov, 55.0f);
    }

    // One frame into the main target, read back as RGB bytes.
    static std::vector<unsigned char> frame(float t) {
        vornPushTarget(shared.mainTarget);
        fingerRender(t);
        std::vector<unsigned char> pixels((size_t)W * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        vornPopTarget();
        return pixels;
    }
};

TEST_F(Relief, ModelPassRecordsTheModelNearerThanTheRoom) {
    frame(0.0f);
    // At t = 0 the eye is at (0, 0, 150): the sphere's front is 100 away, the far wall 360,
    // and the view is about 120 degrees wide and high.
    std::vector<float> depth(512 * 512);
    vornPushTarget(finger.sceneTarget);
    glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glReadPixels(0, 0, 512, 512, GL_RED, GL_FLOAT, depth.data());
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    vornPopTarget();
    EXPECT_NEAR(depth[256 * 512 + 256], 100.0f, 1.5f);
    EXPECT_NEAR(depth[256 * 512 + 333], 360.0f, 1.5f) << "far wall beside the sphere";
    // Square pixels: 0.955 of the way to the right edge the view meets the side wall at the
    // same distance as it meets the ceiling 0.955 of the way up (210 / (0.955 * 16 / 9)).
    EXPECT_NEAR(depth[256 * 512 + 500], 123.7f, 1.5f);
    EXPECT_NEAR(depth[500 * 512 + 256], 123.7f, 1.5f);
    float smallest = 1e9f;
    for (float d : depth) smallest = std::min(smallest, d);
    EXPECT_GT(smallest, 0.0f) << "the room surrounds the eye: every pixel has a depth";
}

TEST_F(Relief, FrameHasContentAndChangesWithTime) {
    std::vector<unsigned char> a = frame(0.0f), b = frame(0.35f);
    long sum = 0, changed = 0;
    unsigned char lo = 255, hi = 0;
    for (size_t i = 0; i < a.size(); i++) {
        sum += a[i];
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
        if (std::abs(a[i] - b[i]) > 8) changed++;
    }
    EXPECT_GT(sum / (long)a.size(), 4) << "not black (the sky box is a dim backdrop)";
    EXPECT_GT(hi - lo, 60) << "not one flat colour";
    EXPECT_GT(changed, (long)a.size() / 50) << "the model tumbles and the first camera moves";
}

TEST_F(Relief, DrawsOneRandomValuePerFrame) {
    uint32_t before = vornRandState;
    frame(1.0f);
    EXPECT_EQ(vornRandState, before * 69069u + 1u);
}

// The point sizes the relief's vertex stage asks for, read back through transform feedback:
// drivers whose smallest point is below a pixel draw such a point only where it covers a
// pixel centre, so a far grid must still ask for whole pixels, or most of it goes missing.
TEST_F(Relief, PointsAskForAtLeastOnePixel) {
    auto feedbackVaryings = (PFNGLTRANSFORMFEEDBACKVARYINGSPROC)platformGetProcAddress("glTransformFeedbackVaryings");
    auto bindBufferBase = (PFNGLBINDBUFFERBASEPROC)platformGetProcAddress("glBindBufferBase");
    auto beginFeedback = (PFNGLBEGINTRANSFORMFEEDBACKPROC)platformGetProcAddress("glBeginTransformFeedback");
    auto endFeedback = (PFNGLENDTRANSFORMFEEDBACKPROC)platformGetProcAddress("glEndTransformFeedback");
    auto getBufferSubData = (PFNGLGETBUFFERSUBDATAARBPROC)platformGetProcAddress("glGetBufferSubDataARB");
    ASSERT_TRUE(feedbackVaryings && bindBufferBase && beginFeedback && endFeedback && getBufferSubData);

    GLhandleARB program = vornLoadShader("vtftex", "data/vtftex.vs", "data/vtftex.fs", "");
    const char* captured[1] = {"gl_PointSize"};
    feedbackVaryings(program, 1, captured, GL_INTERLEAVED_ATTRIBS);
    glLinkProgramARB(program);
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
    glBufferDataARB(GL_TRANSFORM_FEEDBACK_BUFFER, 64 * sizeof(float), nullptr, GL_STREAM_READ);
    Texture* flat = vornSolidTexture(1, 1, 0, 0, 0, 255, VORN_NOMIPMAP);  // depth 0: nothing lifted

    // The grid seen whole in a square view, so a grid step is 1/256 of the half-screen:
    // 0.3 px across at psize 0.25 (a 160-pixel picture), far below the smallest sprite of
    // 2.2 psize, which is 0.55 px there and 8.8 px at psize 4.
    const struct {
        float psize, expected;
    } cases[] = {{0.25f, 1.0f}, {4.0f, 8.8f}};
    for (const auto& c : cases) {
        glUseProgramObjectARB(program);
        vornShaderTexture(program, "vertextex", flat->id, 1, GL_TEXTURE_2D, VORN_NEAREST | VORN_NOMIPMAP);
        vornUniform1f(program, "psize", c.psize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_RASTERIZER_DISCARD);
        bindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
        beginFeedback(GL_POINTS);
        glBegin(GL_POINTS);
        for (int i = 0; i < 64; i++) {
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, (i % 8 + 0.5f) / 8.0f, (i / 8 + 0.5f) / 8.0f);
            glVertex2f((float)(i % 8) / 8.0f - 0.5f, (float)(i / 8) / 8.0f - 0.5f);
        }
        glEnd();
        endFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        glUseProgramObjectARB(0);
        float sizes[64] = {};
        getBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof sizes, sizes);
        for (float size : sizes) ASSERT_NEAR(size, c.expected, 1e-4f) << "psize " << c.psize;
    }
    glBindBufferARB(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    glDeleteBuffersARB(1, &buffer);
    vornDisableTextures();
}
