// Render targets on a real Mesa context: every creation variant, the target stack with its
// draw buffers and viewports, drawing a target's image, and the stack's limits.
#include "engine/target.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "base/report.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "tests/support/gl_context.h"

namespace {

// Starts at -1 because a failed query leaves the variable untouched, and 0 would then pass for the
// window's framebuffer.
GLint boundFramebuffer() {
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    return fbo;
}

std::vector<GLint> viewport() {
    std::vector<GLint> v(4, -1);
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// GL answers for whatever is bound, so the texture is bound first and stays bound on the active
// unit; the tests bind again before reading an image back.
GLint texParameter(GLenum target, GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(target, texture);
    glGetTexParameteriv(target, name, &value);
    return value;
}

// A level that was never given an image answers width 0, which is how the tests tell a texture
// without mipmaps from one that has them.
GLint levelParameter(GLuint texture, int level, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// glClear obeys state such as the colour mask and the scissor test, so the reset comes first. The
// clear colour then returns to GL's default zeros, so that a later clear does not inherit this
// one.
void clearTo(float r, float g, float b, float a) {
    vornResetState(nullptr);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

// The tests share one GL context and the global target stack, so whatever a test leaves bound or
// pushed is still there for the next one.
class TargetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testInitGL(); }
    // A push without its pop would send the next test's drawing into the wrong target; checking
    // here pins the imbalance on the test that caused it.
    void TearDown() override { EXPECT_EQ(targetDepth, 0); }
};

TEST_F(TargetTest, EveryVariantIsCompleteAndLeavesTheWindowBound) {
    ReportCapture capture;
    // The counter is global and may already have advanced, so the test measures its growth: five
    // creations, one step each.
    int steps = appState.loadingSteps;

    RenderTarget* plain = vornCreateTarget(32, 16, 0);
    RenderTarget* noMip = vornCreateTarget(32, 16, VORN_NOMIPMAP);
    RenderTarget* alpha = vornCreateTargetFormat(20, 10, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
    RenderTarget* pair = vornCreateTargetPair(24, 12, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_LUMINANCE32F_ARB,
                                              GL_LUMINANCE, GL_FLOAT);
    RenderTarget* cube = vornCreateCubeTarget(16);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    EXPECT_EQ(appState.loadingSteps, steps + 5);
    EXPECT_EQ(boundFramebuffer(), 0);

    for (RenderTarget* t : {plain, noMip, alpha, pair, cube}) {
        // A null target ends the test here, before the dereferences below.
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->fbo, 0u);
        EXPECT_NE(t->depthBuffer, 0u);
        EXPECT_NE(t->colorTexture, 0u);
    }
    EXPECT_EQ(plain->width, 32);
    EXPECT_EQ(plain->height, 16);
    EXPECT_EQ(plain->secondTexture, 0u);
    EXPECT_NE(pair->secondTexture, 0u);

    // Mipmaps are generated unless VORN_NOMIPMAP is given; filtering is nearest.
    EXPECT_EQ(levelParameter(plain->colorTexture, 1, GL_TEXTURE_WIDTH), 16);
    // Level 1 of a 32 wide texture would be 16 wide; 0 means the level does not exist.
    EXPECT_EQ(levelParameter(noMip->colorTexture, 1, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, plain->colorTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, plain->colorTexture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The format variant repeats; the pair's two textures have their own formats.
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, alpha->colorTexture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(levelParameter(alpha->colorTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA8);
    EXPECT_EQ(levelParameter(pair->colorTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F_ARB);
    EXPECT_EQ(levelParameter(pair->secondTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE32F_ARB);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, pair->secondTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(GL_TEXTURE_CUBE_MAP, cube->colorTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);

    // The cube target draws into its last attached face, -Z.
    vornPushTarget(cube);
    clearTo(1, 0, 0, 1);
    vornPopTarget();
    // The filler 7 is neither 255 nor 0, so a read that writes nothing fails the check instead of
    // passing by chance.
    std::vector<unsigned char> face(16 * 16 * 4, 7);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->colorTexture);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    EXPECT_EQ(face[0], 255);
    // The buffer still holds 255 from the -Z face, so this 0 has to come from the +Z face, which
    // the clear must not have reached.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    EXPECT_EQ(face[0], 0);
}

TEST_F(TargetTest, TargetWithoutDepthIsCompleteAndTakesPasses) {
    ReportCapture capture;
    int steps = appState.loadingSteps;
    RenderTarget* t = vornCreateTarget(16, 8, VORN_NODEPTH);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    EXPECT_EQ(appState.loadingSteps, steps + 1);
    EXPECT_EQ(boundFramebuffer(), 0);
    // Name 0 stands for no depth buffer; the variants with depth are checked for a nonzero name
    // above.
    EXPECT_EQ(t->depthBuffer, 0u);
    EXPECT_EQ(levelParameter(t->colorTexture, 1, GL_TEXTURE_WIDTH), 8);  // still mipmapped

    vornPushTarget(t);
    clearTo(0, 0, 0, 1);
    // Adding to black leaves the fade colour itself: 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75,
    // hence 128 and 64 with a tolerance of 1 for rounding.
    vornFade(0.5f, 0.25f, 1.0f, 1.0f, VORN_NODEPTH | VORN_ADD);
    std::vector<unsigned char> px(16 * 8 * 4, 7);
    glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    vornPopTarget();
    EXPECT_NEAR(px[0], 128, 1);
    EXPECT_NEAR(px[1], 64, 1);
    EXPECT_EQ(px[2], 255);
    // Pixel 16 * 8 - 1 = 127 is the corner opposite pixel 0, so equal bytes show that the quad
    // reached both ends of the target.
    EXPECT_EQ(memcmp(px.data(), &px[4 * (16 * 8 - 1)], 4), 0);  // the whole target
}

TEST_F(TargetTest, PointTargetHoldsPointsAtTexelCentres) {
    ReportCapture capture;
    float points[30];
    // The three components follow different sequences and go below 0 and above 1, so swapped
    // channels or clamped values would show in the texels.
    for (int k = 0; k < 10; k++) {
        points[k * 3 + 0] = (float)k;
        points[k * 3 + 1] = -2.5f * k;
        points[k * 3 + 2] = 100.0f + k;
    }
    float* coords = nullptr;
    // Ten points need a 4x4 target, the smallest square that holds them, with six texels to spare.
    // The coordinates come back through the last argument as three floats per point, and the
    // caller releases them with free.
    RenderTarget* target = vornCreatePointTarget(points, 10, &coords);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(coords, nullptr);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    EXPECT_EQ(target->width, 4);
    EXPECT_EQ(target->height, 4);
    // Point k sits in column k % 4 and row k / 4, and its coordinate is the texel's centre. Point
    // 5 is in column 1, row 1, so both values are (1 + 0.5) / 4 = 0.375; the third stays 0.
    EXPECT_FLOAT_EQ(coords[5 * 3 + 0], 0.375f);
    EXPECT_FLOAT_EQ(coords[5 * 3 + 1], 0.375f);
    EXPECT_FLOAT_EQ(coords[5 * 3 + 2], 0.0f);
    EXPECT_FLOAT_EQ(coords[9 * 3 + 0], 0.375f);  // row 2, column 1
    EXPECT_FLOAT_EQ(coords[9 * 3 + 1], 0.625f);

    // A 32-bit float texture returns the floats unchanged, so the comparisons below are exact. The
    // six spare texels are not checked, as the test expects nothing of them.
    std::vector<float> texels(4 * 4 * 4, -1);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(texels[k * 4 + 0], points[k * 3 + 0]);
        EXPECT_EQ(texels[k * 4 + 1], points[k * 3 + 1]);
        EXPECT_EQ(texels[k * 4 + 2], points[k * 3 + 2]);
        EXPECT_EQ(texels[k * 4 + 3], 1.0f);
    }
    EXPECT_EQ(levelParameter(target->colorTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F_ARB);
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, target->colorTexture, GL_TEXTURE_WRAP_T), GL_REPEAT);
    free(coords);

    // A perfect square needs no spare texels.
    float* squareCoords = nullptr;
    std::vector<float> nine(27, 0.0f);
    RenderTarget* square = vornCreatePointTarget(nine.data(), 9, &squareCoords);
    EXPECT_EQ(square->width, 3);
    // Point 0 of a 3x3 target is centred at (0 + 0.5) / 3; a fourth column would give 0.125
    // instead.
    EXPECT_FLOAT_EQ(squareCoords[0], (float)(0.5 / 3));
    free(squareCoords);
}

TEST_F(TargetTest, PairTargetTakesBothOutputsOfOneDraw) {
    ReportCapture capture;
    // One fragment shader writes two outputs with different values, so the textures show which
    // output reached which attachment.
    GLhandleARB program = vornLinkShader(
        "two", "void main() { gl_Position = ftransform(); }\n",
        "void main() { gl_FragData[0] = vec4(1.0, 0.5, 0.0, 1.0); gl_FragData[1] = vec4(42.0); }\n", "");
    ASSERT_NE(program, 0u);
    RenderTarget* pair = vornCreateTargetPair(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                              GL_LUMINANCE, GL_FLOAT);
    // The same program runs on a target with one texture, where the second output has nowhere to
    // go and must be dropped without a report.
    RenderTarget* single = vornCreateTarget(8, 8, VORN_NOMIPMAP);
    for (RenderTarget* t : {pair, single}) {
        vornPushTarget(t);
        vornResetState(&vornBlack);
        vornBegin2D(VORN_NODEPTH);
        glUseProgramObjectARB(program);
        vornFullscreenQuad();
        glUseProgramObjectARB(0);
        // Draw buffers belong to the bound framebuffer object, so they are read before the pop.
        // The pair needs both attachments enabled; the single target needs GL_NONE in the second
        // place.
        GLint buffers[2];
        glGetIntegerv(GL_DRAW_BUFFER0_ARB, &buffers[0]);
        glGetIntegerv(GL_DRAW_BUFFER1_ARB, &buffers[1]);
        EXPECT_EQ(buffers[0], GL_COLOR_ATTACHMENT0_EXT);
        EXPECT_EQ(buffers[1], t == pair ? GL_COLOR_ATTACHMENT1_EXT : GL_NONE);
        vornPopTarget();
    }
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
    std::vector<unsigned char> colour(8 * 8 * 4);
    std::vector<float> depth(8 * 8, 0.0f);
    glBindTexture(GL_TEXTURE_2D, pair->colorTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    // Texel 27 of an 8 wide image is row 3, column 3, inside the quad; RGBA has four bytes per
    // texel, hence the offset 4 * 27.
    EXPECT_EQ(colour[4 * 27 + 0], 255);
    EXPECT_NEAR(colour[4 * 27 + 1], 128, 1);
    glBindTexture(GL_TEXTURE_2D, pair->secondTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_FLOAT, depth.data());
    // 42 is far above 1, so it survives only if the second attachment really stores unclamped
    // floats.
    EXPECT_EQ(depth[27], 42.0f);
    glBindTexture(GL_TEXTURE_2D, single->colorTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    EXPECT_EQ(colour[4 * 27 + 0], 255);
}

// Where a driver cannot draw into luminance or alpha textures, single-channel ones stand in
// for them; the passes that write them and the shaders that read them see no difference.
TEST_F(TargetTest, SingleChannelStandInsReadAsLuminanceAndAlpha) {
    ReportCapture capture;
    GLhandleARB write = vornLinkShader(
        "write", "void main() { gl_Position = ftransform(); }\n",
        "void main() { gl_FragData[0] = vec4(0.6); gl_FragData[1] = vec4(42.0); }\n", "");
    // Summing the colour channels packs a whole sample into two numbers: an alpha texture must
    // give 0 and its alpha, a luminance texture three times its value and 1.
    GLhandleARB read = vornLinkShader("read", "void main() { gl_Position = ftransform(); }\n",
                                      "uniform sampler2D alphatex;\n"
                                      "uniform sampler2D depthtex;\n"
                                      "void main() {\n"
                                      "    vec4 a = texture2D(alphatex, vec2(0.5));\n"
                                      "    vec4 d = texture2D(depthtex, vec2(0.5));\n"
                                      "    gl_FragData[0] = vec4(a.r + a.g + a.b, a.a, d.r + d.g + d.b, d.a);\n"
                                      "}\n",
                                      "");
    ASSERT_TRUE(write && read);
    for (const char* force : {"0", "1"}) {
        SCOPED_TRACE(std::string("VORN_FORCE_RG_TARGETS=") + force);
        // The variable has to be set before the two creations, which pick their formats from it.
        // It is removed before the result target is made, so that one is created without the
        // override.
        setenv("VORN_FORCE_RG_TARGETS", force, 1);
        RenderTarget* alpha = vornCreateTargetFormat(8, 8, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
        RenderTarget* pair = vornCreateTargetPair(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                                  GL_LUMINANCE, GL_FLOAT);
        unsetenv("VORN_FORCE_RG_TARGETS");
        RenderTarget* result = vornCreateTargetFormat(1, 1, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(alpha && pair && result);
        int standIn = force[0] == '1';
        EXPECT_EQ(levelParameter(alpha->colorTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), standIn ? GL_R8 : GL_ALPHA8);
        EXPECT_EQ(levelParameter(pair->secondTexture, 0, GL_TEXTURE_INTERNAL_FORMAT),
                  standIn ? GL_R32F : GL_LUMINANCE32F_ARB);
        EXPECT_EQ(levelParameter(pair->colorTexture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        // The alpha target takes just the first output, 0.6; the pair takes both, with 42 in its
        // second texture.
        for (RenderTarget* t : {alpha, pair}) {
            vornPushTarget(t);
            vornResetState(&vornBlack);
            vornBegin2D(VORN_NODEPTH);
            glUseProgramObjectARB(write);
            vornFullscreenQuad();
            glUseProgramObjectARB(0);
            vornPopTarget();
        }
        vornPushTarget(result);
        vornResetState(&vornBlack);
        vornBegin2D(VORN_NODEPTH);
        glUseProgramObjectARB(read);
        vornShaderTexture(read, "alphatex", alpha->colorTexture, 0, GL_TEXTURE_2D, VORN_NEAREST | VORN_NOMIPMAP);
        vornShaderTexture(read, "depthtex", pair->secondTexture, 1, GL_TEXTURE_2D, VORN_NEAREST | VORN_NOMIPMAP);
        vornFullscreenQuad();
        glUseProgramObjectARB(0);
        // Texture binds and queries act on the active unit, so unit 0 is selected again after the
        // second sampler was set up on unit 1.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        vornPopTarget();
        std::vector<float> texel = testReadTexels(result);
        EXPECT_EQ(texel[0], 0.0f);  // alpha: no colour
        // Eight bits hold 0.6 as 153 / 255; the tolerance is half of one such step.
        EXPECT_NEAR(texel[1], 0.6f, 0.5f / 255);
        EXPECT_EQ(texel[2], 3 * 42.0f);  // luminance: the value in every colour channel
        EXPECT_EQ(texel[3], 1.0f);
    }
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

TEST_F(TargetTest, PushAndPopFollowTheStackAndItsViewports) {
    // One target is wider and the other taller, so neither viewport could be mistaken for the
    // other's or for a mix of the two.
    RenderTarget* a = vornCreateTarget(40, 20, VORN_NOMIPMAP);
    RenderTarget* b = vornCreateTarget(10, 30, VORN_NOMIPMAP);
    // The whole window is expected here, which holds when its shape matches the chosen aspect;
    // otherwise the viewport is a narrower band, as in WindowViewportIsTheLetterboxBand.
    const std::vector<GLint> window = {0, 0, appState.displaySettings.width, appState.displaySettings.height};
    vornSetViewport();
    EXPECT_EQ(viewport(), window);

    vornPushTarget(a);
    // Slot 0 belongs to the window, so the first push lands in slot 1 and the depth is the index
    // of the current target.
    EXPECT_EQ(targetDepth, 1);
    EXPECT_EQ(targetStack[1], a);
    EXPECT_EQ(boundFramebuffer(), (GLint)a->fbo);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 40, 20}));
    vornPushTarget(b);
    EXPECT_EQ(boundFramebuffer(), (GLint)b->fbo);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 10, 30}));
    // Popping must bring back the target underneath with its own viewport, not go straight to the
    // window.
    vornPopTarget();
    EXPECT_EQ(boundFramebuffer(), (GLint)a->fbo);
    EXPECT_EQ(viewport(), (std::vector<GLint>{0, 0, 40, 20}));
    vornPopTarget();
    EXPECT_EQ(targetDepth, 0);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(viewport(), window);
    EXPECT_EQ(targetStack[0], &screenTarget);
}

TEST_F(TargetTest, WindowViewportIsTheLetterboxBand) {
    const DisplaySettings saved = appState.displaySettings;
    // The 1024x768 case keeps the full width: 1024 * 9 / 16 = 576 rows, which leaves (768 - 576) /
    // 2 = 96 below the band. At 1920x1080 the shape already fits and there is no offset.
    struct Case {
        int width, height, aspect;
        std::vector<GLint> expected;
    } cases[] = {
        {1024, 768, 0, {0, 96, 1024, 576}},
        {1920, 1080, 2, {0, 0, 1920, 1080}},
        // 16:10 scales by the float just above 0.9: the offset 39.99998 truncates to 39.
        {1280, 800, 1, {0, 39, 1280, 720}},
    };
    for (const Case& c : cases) {
        appState.displaySettings.width = c.width;
        appState.displaySettings.height = c.height;
        // The size is set before the aspect is applied to the same settings; publishing and then
        // setting the viewport carries the result to GL.
        vornSetAspect(&appState.displaySettings, c.aspect);
        vornPublishScreen();
        vornSetViewport();
        EXPECT_EQ(viewport(), c.expected) << c.width << "x" << c.height;
    }
    // The whole struct goes back, whatever vornSetAspect changed in it. Publishing and setting the
    // viewport again is still needed, since GL keeps the last case's rectangle until told
    // otherwise.
    appState.displaySettings = saved;
    vornPublishScreen();
    vornSetViewport();
}

TEST_F(TargetTest, StackNeverLeavesItsSlotsUnderTheOverride) {
    ReportCapture capture;
    static RenderTarget* t = vornCreateTarget(4, 4, VORN_NOMIPMAP);
    // A copy has the same contents but another address, so slot 255 can show whether the refused
    // push overwrote it.
    RenderTarget sentinel = *t;
    // With the window in slot 0, 255 pushes fill slots 1 to 255. Pushing the same target
    // repeatedly is allowed.
    for (int i = 0; i < 255; i++) vornPushTarget(t);
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(targetDepth, 255);
    vornPushTarget(&sentinel);
    EXPECT_EQ(capture.last(), "fbo stack overflow");
    EXPECT_EQ(targetDepth, 255);
    EXPECT_EQ(targetStack[255], t);
    // The refused push took no slot and needs no pop: 255 pops reach the window exactly, and the
    // report count stays at 1.
    for (int i = 0; i < 255; i++) vornPopTarget();
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(targetDepth, 0);
    // A pop at depth 0 must report and change nothing; a depth of -1 would make the next access
    // fall before the array.
    vornPopTarget();
    EXPECT_EQ(capture.last(), "fbo stack underflow");
    EXPECT_EQ(targetDepth, 0);
    EXPECT_EQ(targetStack[0], &screenTarget);
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(TargetTest, IncompleteFramebufferIsReported) {
    ReportCapture capture;
    GLuint fbo = 0, texture = 0;
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    vornCheckFramebuffer();
    EXPECT_EQ(capture.last(), "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n");
    // A texture without storage is an incomplete attachment.
    glGenTextures(1, &texture);
    // glGenTextures just reserves a name; the first bind makes it a 2D texture object, which the
    // attach call requires.
    glBindTexture(GL_TEXTURE_2D, texture);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    vornCheckFramebuffer();
    EXPECT_EQ(capture.last(), "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n");
    // This framebuffer was bound directly, past the target stack, so no pop would bring the window
    // back.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(capture.reports.size(), 2u);
}

TEST_F(TargetTest, DrawTargetAlphaScalesOrBlends) {
    static RenderTarget* white = vornCreateTarget(8, 8, VORN_NOMIPMAP);
    static RenderTarget* dest = vornCreateTarget(8, 8, VORN_NOMIPMAP);
    vornPushTarget(white);
    clearTo(1, 1, 1, 1);
    vornPopTarget();

    // With flags 0 the white image times 0.5 replaces the blue, alpha included. With VORN_ALPHA
    // the blend gives red 0.5, blue 0.5 + 0.5 = 1 and alpha 0.5 * 0.5 + 1 * 0.5 = 0.75, which is
    // 191 of 255.
    struct Case {
        uint32_t flags;
        Pixel expected;
    } cases[] = {
        {0, {128, 128, 128, 128}},           // half brightness, opaque copy
        {VORN_ALPHA, {128, 128, 255, 191}},  // full brightness, half transparent over blue
    };
    for (const Case& c : cases) {
        vornPushTarget(dest);
        // Blue is laid down afresh for each case, so the blue channel tells a copy (128) from a
        // blend (255).
        clearTo(0, 0, 1, 1);
        vornDrawTargetAlpha(white, 0.5f, c.flags);
        Pixel p = testReadPixel(4, 4);
        vornPopTarget();
        EXPECT_NEAR(p.r, c.expected.r, 1) << c.flags;
        EXPECT_NEAR(p.g, c.expected.g, 1) << c.flags;
        EXPECT_NEAR(p.b, c.expected.b, 1) << c.flags;
        EXPECT_NEAR(p.a, c.expected.a, 1) << c.flags;
    }
    // Drawing leaves the image's filters at nearest, whatever it sampled with.
    EXPECT_EQ(texParameter(GL_TEXTURE_2D, white->colorTexture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // vornDrawTarget takes its colour as given.
    const float colour[4] = {0.0f, 1.0f, 0.25f, 1.0f};
    vornPushTarget(dest);
    clearTo(0, 0, 0, 1);
    // The image is white, so the product is the colour itself: 0.25 * 255 = 63.75 gives 64 in
    // blue.
    vornDrawTarget(white, colour, 0);
    Pixel p = testReadPixel(2, 2);
    vornPopTarget();
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 255);
    EXPECT_NEAR(p.b, 64, 1);
}

}  // namespace
