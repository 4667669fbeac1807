// Particle machinery: the frame step, the simulation step with its pull home, and point
// sprites placed from their position texels, on a real headless context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "demo/particles.h"
#include "engine/capabilities.h"
#include "engine/post.h"
#include "engine/state.h"
#include "tests/support/gl_context.h"

TEST(FrameStep, FirstFrameThenFiftyMillisecondsThenTenSeconds) {
    ParticleState state = {};
    FrameStep step = {0, 0, 0};
    platformSetVirtualClock(1, 100.0);
    particleBegin(&state, &step);
    EXPECT_FLOAT_EQ(step.raw, 0.666f);
    EXPECT_FLOAT_EQ(step.smoothed, 0.666f);
    EXPECT_EQ(state.begun, 1);

    float previous = step.smoothed;
    platformSetVirtualClock(1, 100.05);
    particleBegin(&state, &step);
    EXPECT_FLOAT_EQ(step.raw, 2.0f);
    EXPECT_FLOAT_EQ(step.smoothed, (float)(previous * 0.9 + 0.2));

    platformSetVirtualClock(1, 110.05);
    particleBegin(&state, &step);
    EXPECT_FLOAT_EQ(step.raw, 400.0f);
    platformSetVirtualClock(0, 0);
}

static std::vector<float> readPositions(const RenderTarget* target) {
    std::vector<float> texels((size_t)target->width * target->height * 4);
    vornPushTarget(const_cast<RenderTarget*>(target));
    glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_FLOAT, texels.data());
    vornPopTarget();
    return texels;
}

TEST(ParticleStep, FullReturnRestoresTheHomePositions) {
    testInitGL();
    loadShaders();
    const int count = 10;
    std::vector<float> points(count * 3);
    for (int i = 0; i < count * 3; i++) points[i] = (float)(i % 7) - 3.0f;
    ParticleState state;
    float* texCoords = nullptr;
    particleCreateState(&state, points.data(), count, &texCoords);
    free(texCoords);
    FrameStep step = {0, 0, 0};
    particleBegin(&state, &step);

    particleStep(&state, deformPass, 5.0f, 1.0f, 0.3f, 0.0f);  // moves the points
    std::vector<float> moved = readPositions(state.currentTarget);
    std::vector<float> home = readPositions(state.homeTarget);
    float difference = 0;
    for (int i = 0; i < count; i++)
        for (int k = 0; k < 3; k++) difference += std::fabs(moved[i * 4 + k] - home[i * 4 + k]);
    EXPECT_GT(difference, 0.01f);

    particleStep(&state, deformPass, 5.0f, 1.0f, 0.6f, 1.0f);  // pulled all the way home
    std::vector<float> back = readPositions(state.currentTarget);
    for (int i = 0; i < count; i++)
        for (int k = 0; k < 3; k++) EXPECT_NEAR(back[i * 4 + k], points[i * 3 + k], 1e-4) << i;
}

// The start prepared off the GL thread makes the targets particleCreateState makes, and its
// texel centres are the (s, t) of particleCreateState's triples.
TEST(ParticleStart, PreparedStartMatchesTheDirectStart) {
    testInitGL();
    const int count = 11;  // not a square: the last texels stay empty
    std::vector<float> points(count * 3);
    for (int i = 0; i < count * 3; i++) points[i] = (float)(i * 37 % 11) - 4.5f;
    ParticleState direct, prepared;
    float* triples = nullptr;
    particleCreateState(&direct, points.data(), count, &triples);
    ParticleStart start = particlePrepareStart(points.data(), count);
    particleCreateStateFrom(&prepared, &start);
    ASSERT_TRUE(triples && start.texCoords);
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(start.texCoords[2 * i], triples[3 * i]) << i;
        EXPECT_EQ(start.texCoords[2 * i + 1], triples[3 * i + 1]) << i;
    }
    ASSERT_EQ(prepared.homeTarget->width, direct.homeTarget->width);
    std::vector<float> home = readPositions(direct.homeTarget);
    EXPECT_EQ(readPositions(prepared.homeTarget), home);
    EXPECT_EQ(readPositions(prepared.startTarget), home);
    EXPECT_EQ(readPositions(direct.startTarget), home);
    EXPECT_EQ(prepared.emptyTarget->width, prepared.homeTarget->width);
    free(triples);
    particleFreeStart(&start);
}

// Draws the cloud's white sprites additively onto a black 64x64 canvas through identity
// matrices, at the positions in the point target; the canvas stays current for reading.
static void drawOnCanvas(const ParticleCloud* cloud, const RenderTarget* positions) {
    Texture* white = vornSolidTexture(4, 4, 255, 255, 255, 255, VORN_NOMIPMAP);
    RenderTarget* canvas = vornCreateTarget(64, 64, VORN_NOMIPMAP);
    vornPushTarget(canvas);
    vornResetState(&vornBlack);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vornBlendMode(VORN_ADD | VORN_NODEPTH);
    PointSprites sprites = {shaderVtfssao, cloud, white->id, positions->colorTexture, nullptr, 0, 0.05f};
    drawPointSprites(&sprites);
}

TEST(PointSprites, EachSpriteLandsWhereItsTexelSays) {
    testInitGL();
    vornInitVBO();
    vornCheckFloatTextures();
    loadShaders();
    // Two points whose start positions are ignored: the shader reads them from the texture.
    const float points[6] = {-0.5f, 0.0f, -0.5f, 0.5f, 0.5f, -0.5f};
    const float starts[6] = {0, 0, 0, 0, 0, 0};
    float* texCoords = nullptr;
    RenderTarget* positions = vornCreatePointTarget(points, 2, &texCoords);
    const float texCoords2[4] = {texCoords[0], texCoords[1], texCoords[3], texCoords[4]};  // (s, t, 0) -> (s, t)
    ParticleCloud cloud = particleCreateCloud(starts, texCoords2, nullptr, 0, 2);
    free(texCoords);
    drawOnCanvas(&cloud, positions);
    Pixel first = testReadPixel(16, 32), second = testReadPixel(48, 48), empty = testReadPixel(16, 48);
    vornPopTarget();
    EXPECT_GT(first.r + first.g + first.b, 0);
    EXPECT_GT(second.r + second.g + second.b, 0);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0);
}

TEST(PointSprites, CloudsLargerThanOneDrawCallDrawTheirLastPoints) {
    testInitGL();
    vornInitVBO();
    vornCheckFloatTextures();
    loadShaders();
    // A cloud drawn in two blocks: every point but the last two sits at one spot; the last of the
    // first block and the one point of the second block each have a spot of their own.
    const int count = POINT_SPRITE_BLOCK + 1;
    std::vector<float> points((size_t)count * 3), starts((size_t)count * 3, 0.0f);
    for (int i = 0; i < count; i++) {
        float* p = &points[(size_t)i * 3];
        p[0] = -0.5f, p[1] = 0.0f, p[2] = -0.5f;
    }
    const float lastOfFirst[3] = {0.5f, 0.5f, -0.5f}, onlyOfSecond[3] = {0.5f, -0.5f, -0.5f};
    std::copy(lastOfFirst, lastOfFirst + 3, &points[(size_t)(POINT_SPRITE_BLOCK - 1) * 3]);
    std::copy(onlyOfSecond, onlyOfSecond + 3, &points[(size_t)POINT_SPRITE_BLOCK * 3]);
    float* texCoords = nullptr;
    RenderTarget* positions = vornCreatePointTarget(points.data(), count, &texCoords);
    for (int i = 0; i < count; i++) {  // (s, t, 0) -> (s, t)
        texCoords[2 * i] = texCoords[3 * i];
        texCoords[2 * i + 1] = texCoords[3 * i + 1];
    }
    ParticleCloud cloud = particleCreateCloud(starts.data(), texCoords, nullptr, 0, count);
    free(texCoords);
    // In blocks on a software rasteriser, in one call on a graphics card: the same points.
    for (int software : {1, 0}) {
        SCOPED_TRACE(software ? "software rasteriser" : "graphics card");
        vornSoftwareRenderer = software;
        drawOnCanvas(&cloud, positions);
        Pixel crowd = testReadPixel(16, 32), first = testReadPixel(48, 48), second = testReadPixel(48, 16),
              empty = testReadPixel(16, 48);
        vornPopTarget();
        EXPECT_GT(crowd.r + crowd.g + crowd.b, 0);
        EXPECT_GT(first.r + first.g + first.b, 0);
        EXPECT_GT(second.r + second.g + second.b, 0);
        EXPECT_EQ(empty.r + empty.g + empty.b, 0);
    }
    vornDetectRenderer();
}
