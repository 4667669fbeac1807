// The post passes on a real Mesa context: their uniforms, what each program does to
// pixels, the flow fields of the deformation passes, and what a pass leaves alone.
#include "engine/post.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/image.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "show/grading.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

namespace {

// Null until SetUpTestSuite has fetched it from the driver, so uniform() can be called only from
// tests whose suite setup has run; SsaoTest gets it through the inherited setup.
PFNGLGETUNIFORMFVARBPROC getUniformfv = nullptr;

// Reads back one float uniform of a program. The value starts as NaN, and GL writes nothing when
// the name has no location, so a misspelt or optimised-out uniform compares unequal to any
// expected number instead of passing by chance.
float uniform(GLhandleARB program, const char* name) {
    float v = NAN;
    getUniformfv(program, glGetUniformLocationARB(program, name), &v);
    return v;
}

// Fills the colour texture of a target from RGBA bytes.
void upload(const RenderTarget* t, const std::vector<unsigned char>& rgba) {
    // The vector must hold width * height * 4 bytes, since GL reads that many without knowing its
    // length. The texture stays bound afterwards.
    glBindTexture(GL_TEXTURE_2D, t->colorTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// Channels are given as ints from 0 to 255; the casts would wrap anything outside that range.
void fillSolid(const RenderTarget* t, int r, int g, int b, int a) {
    std::vector<unsigned char> rgba;
    for (int i = 0; i < t->width * t->height; i++) rgba.insert(rgba.end(), {(unsigned char)r, (unsigned char)g,
                                                                          (unsigned char)b, (unsigned char)a});
    upload(t, rgba);
}

// Reads from the framebuffer bound at the moment, so the target of interest must still be pushed.
// Rows run from the bottom up, and channel c of pixel (x, y) is at (y * width + x) * 4 + c.
std::vector<float> readFloats(int width, int height) {
    std::vector<float> v((size_t)width * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, v.data());
    return v;
}

// Gives its tests a GL context with the post programs loaded, and checks after each one that the
// target stack is empty again. SsaoTest builds on it and adds a prepared scene.
class PostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL();
        getUniformfv = (PFNGLGETUNIFORMFVARBPROC)platformGetProcAddress("glGetUniformfvARB");
        // The capture has to exist before loadShaders runs, so that what loading reports lands in
        // it. Any report fails the suite here, with its text, before a test draws with a broken
        // program.
        ReportCapture capture;
        loadShaders();
        ASSERT_TRUE(capture.reports.empty()) << capture.last();
    }
    // Each vornPushTarget needs its vornPopTarget. An ASSERT that fails between the two returns
    // early from the test and shows up here as a second failure.
    void TearDown() override { EXPECT_EQ(targetDepth, 0); }
};

TEST_F(PostTest, RadiiFollowTheSourceSizes) {
    RenderTarget* big = vornCreateTarget(1024, 768, VORN_NOMIPMAP);
    RenderTarget* dest = vornCreateTarget(64, 64, VORN_NOMIPMAP);
    RenderTarget* occlusion = vornCreateTargetFormat(640, 480, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
    vornPushTarget(dest);
    downsamplePass(big);
    // Compared exactly because 1/1024 is a power of two and has an exact float; 1/768 has none, so
    // the height is compared with a tolerance. The 64x64 destination must not enter into either.
    EXPECT_EQ(uniform(shaderDown, "radiusx"), 0.0009765625f);
    EXPECT_FLOAT_EQ(uniform(shaderDown, "radiusy"), 1.0f / 768.0f);

    // The combine scales by the occlusion image's size, whatever the colour target's.
    ssaoCombinePass(big, occlusion, 1.0f);
    EXPECT_FLOAT_EQ(uniform(shaderSsaocombine, "radiusx"), 0.0015625f);
    EXPECT_FLOAT_EQ(uniform(shaderSsaocombine, "radiusy"), 1.0f / 480.0f);
    // The last argument multiplies the radius: 2 / 640 = 0.003125. The colour source is now 64
    // wide instead of 1024, and the divisor remains the occlusion image's 640.
    ssaoCombinePass(dest, occlusion, 2.0f);
    EXPECT_FLOAT_EQ(uniform(shaderSsaocombine, "radiusx"), 2.0f / 640.0f);

    // Chroma and hue are both non-zero, the case in which postGradeProgram picks shaderPost, so
    // the uniforms are read from that program.
    gradePass(big, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(uniform(shaderPost, "xresm"), 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(uniform(shaderPost, "yresm"), 1.0f / 768.0f);
    EXPECT_FLOAT_EQ(uniform(shaderPost, "contrast"), 0.5f);
    // With every grading track missing the five controls are 0, and the program without the
    // chroma and hue code grades.
    registerTracks("tests/fixtures/no-such-sync");
    postPass(big);
    ASSERT_EQ(postGradeProgram(0, 0), shaderPostVariants[0]);
    for (const char* name : {"saturation", "light", "contrast"})
        EXPECT_EQ(uniform(shaderPostVariants[0], name), 0.0f) << name;
    vornPopTarget();
}

// Red rises by 4 per column and blue by 4 per row, so a red value read back tells which source
// column, fractions included, a destination pixel sampled. Green is constant and shows that the
// neutral grade leaves the colour itself alone.
TEST_F(PostTest, NeutralGradeEnlargesByTenPercent) {
    RenderTarget* source = vornCreateTarget(64, 64, VORN_NOMIPMAP);
    RenderTarget* dest = vornCreateTarget(64, 64, VORN_NOMIPMAP);
    std::vector<unsigned char> ramp;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) ramp.insert(ramp.end(), {(unsigned char)(x * 4), 100, (unsigned char)(y * 4), 255});
    upload(source, ramp);
    vornPushTarget(dest);
    gradePass(source, 0, 0, 0, 0, 0);
    for (int x : {0, 20, 32, 63}) {
        // Destination pixel x shows source coordinate 0.5 + (u - 0.5) / 1.1.
        double u = (x + 0.5) / 64.0;
        // The final 0.5 turns a coordinate into a texel index, as texel centres lie at half steps.
        // For x = 0, u is 0.0078, the source coordinate 0.0526 and the texel 2.86, so red should
        // be near 11.5 where an unscaled copy would give 0. For x = 63 the texel is 60.14 and red
        // near 240.5 instead of 252.
        double texel = (0.5 + (u - 0.5) / 1.1) * 64.0 - 0.5;
        Pixel p = testReadPixel(x, 10);
        EXPECT_NEAR(p.r, texel * 4.0, 2.5) << x;
        EXPECT_NEAR(p.g, 100, 1) << x;
    }
    vornPopTarget();
}

TEST_F(PostTest, GradingControls) {
    RenderTarget* source = vornCreateTarget(16, 16, VORN_NOMIPMAP);
    RenderTarget* dest = vornCreateTarget(16, 16, VORN_NOMIPMAP);
    // The five controls stand in the order of gradePass's arguments. Light is added: 64 + 0.5 *
    // 255 is about 191. Contrast scales the distance from mid grey by 1 + contrast: at 1, 96 goes
    // to 64 and 160 to 192, while 128 stays. Saturation -1 leaves the weighted brightness, which
    // for pure red is 0.299 * 255, about 76. Hue counts in whole turns.
    struct Case {
        const char* what;
        Pixel in;
        float chroma, hue, saturation, light, contrast;
        Pixel out;
    } cases[] = {
        {"neutral", {200, 100, 50, 255}, 0, 0, 0, 0, 0, {200, 100, 50, 255}},
        {"light adds", {64, 64, 64, 255}, 0, 0, 0, 0.5f, 0, {191, 191, 191, 255}},
        {"light -1 is black", {200, 100, 50, 255}, 0, 0, 0, -1, 0, {0, 0, 0, 255}},
        {"saturation -1 is grey", {255, 0, 0, 255}, 0, 0, -1, 0, 0, {76, 76, 76, 255}},
        {"contrast doubles", {96, 160, 128, 255}, 0, 0, 0, 0, 1, {64, 192, 128, 255}},
        {"a third of a turn takes red to green", {255, 0, 0, 255}, 0, 1.0f / 3.0f, 0, 0, 0, {0, 255, 0, 255}},
        {"a whole turn is neutral", {30, 140, 220, 255}, 0, 1, 0, 0, 0, {30, 140, 220, 255}},
        {"chroma leaves a flat image alone", {30, 140, 220, 255}, 3, 0, 0, 0, 0, {30, 140, 220, 255}},
    };
    vornPushTarget(dest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A single flat colour makes the 10% enlargement invisible, so the pixel read back depends
        // on the controls alone.
        fillSolid(source, c.in.r, c.in.g, c.in.b, c.in.a);
        gradePass(source, c.chroma, c.hue, c.saturation, c.light, c.contrast);
        Pixel p = testReadPixel(8, 8);
        EXPECT_NEAR(p.r, c.out.r, 2);
        EXPECT_NEAR(p.g, c.out.g, 2);
        EXPECT_NEAR(p.b, c.out.b, 2);
        EXPECT_EQ(p.a, c.out.a);
    }
    // Chroma pulls red and blue apart towards the edges: a white bar on black fringes.
    std::vector<unsigned char> bar;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // Columns 2 to 4 are white. Destination pixel 1 samples texel position 1.59 after the
            // enlargement, on the bar's left edge between black column 1 and white column 2, where
            // a small shift of one channel's sampling position changes its value.
            unsigned char v = (x >= 2 && x < 5) ? 255 : 0;
            bar.insert(bar.end(), {v, v, v, 255});
        }
    upload(source, bar);
    gradePass(source, 0, 0, 0, 0, 0);
    Pixel plain = testReadPixel(1, 8);
    gradePass(source, 2, 0, 0, 0, 0);
    Pixel fringed = testReadPixel(1, 8);
    // Without chroma the channels must agree, which proves that the difference on the next line
    // comes from the chroma control and not from the image.
    EXPECT_EQ(plain.r, plain.b);
    EXPECT_NE(fringed.r, fringed.b);
    vornPopTarget();
}

// A linear congruential generator that relies on uint32_t wrapping around. The same seed gives the
// same bytes on each run, so a failure can be repeated. The top byte is taken because the low bits
// of such a generator repeat with short periods.
std::vector<unsigned char> randomBytes(size_t n, uint32_t seed) {
    std::vector<unsigned char> v(n);
    for (unsigned char& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = (unsigned char)(seed >> 24);
    }
    return v;
}

std::vector<unsigned char> readTarget(const RenderTarget* t) {
    // The argument supplies only the size; the pixels come from the bound framebuffer. Call it
    // while that same target is pushed, before vornPopTarget.
    std::vector<unsigned char> v((size_t)t->width * t->height * 4);
    glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    return v;
}

// Largest difference of a colour channel, and whether every alpha is 255.
int largestColourDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    // Both images must have the same size, as only the first one's length is checked. The bytes
    // are promoted to int before the subtraction, so a negative difference does not wrap. Index 3
    // of each group of four is alpha and is left to opaque().
    for (size_t i = 0; i < a.size(); i++)
        if (i % 4 != 3) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

bool opaque(const std::vector<unsigned char>& v) {
    for (size_t i = 3; i < v.size(); i += 4)
        if (v[i] != 255) return false;
    return true;
}

// Grading, strobe and vignette in one pass give what the three layered passes give, up to
// rounding, with a vignette image that is padded (scaled) and minified through its mipmaps.
TEST_F(PostTest, FinishInOnePassMatchesTheLayeredPasses) {
    RenderTarget* source = vornCreateTarget(80, 45, VORN_NOMIPMAP);
    RenderTarget* layered = vornCreateTarget(80, 45, VORN_NOMIPMAP);
    RenderTarget* single = vornCreateTarget(80, 45, VORN_NOMIPMAP);
    // The alpha bytes are random too, so opaque(got) below holds only if the pass writes full
    // alpha itself instead of copying the source's.
    upload(source, randomBytes(80 * 45 * 4, 7));
    Texture* vignette = vornLoadTexture("tests/fixtures/colour_640x480.jpg", nullptr, 0);
    ASSERT_NE(vignette, nullptr);
    ASSERT_LT(vignette->scaleX, 1.0f);
    const struct {
        float chroma, hue, saturation, light, contrast, strobe;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},            // neutral grade, no strobe
        {2, 0.1f, 0.5f, 0.1f, 0.3f, 0.25f},  // every control and a strobe
        {0, 0, 0, -0.2f, 0, 0.8f},     // strobe saturating part of the image
        {0, 0, 0, 0, 0, -0.5f},        // a negative strobe adds nothing
    };
    for (const auto& c : cases) {
        // The reference image: grade, then add the strobe, then multiply by the vignette. The
        // order matters because the sum saturates before the multiplication: 0.7 graded plus a
        // strobe of 0.8 is cut to 1, and a vignette of 0.5 then gives 0.5, not 0.75. The single
        // pass has to reproduce that cut.
        vornPushTarget(layered);
        gradePass(source, c.chroma, c.hue, c.saturation, c.light, c.contrast);
        vornFade(c.strobe, c.strobe, c.strobe, 1.0f, VORN_NODEPTH | VORN_ADD);
        vornDrawImage(vignette, 1.0f, VORN_MUL);
        std::vector<unsigned char> want = readTarget(layered);
        vornPopTarget();
        vornPushTarget(single);
        gradeAndFinishPass(source, c.chroma, c.hue, c.saturation, c.light, c.contrast, c.strobe, vignette);
        std::vector<unsigned char> got = readTarget(single);
        vornPopTarget();
        EXPECT_LE(largestColourDifference(want, got), 1) << "strobe " << c.strobe << " light " << c.light;
        EXPECT_TRUE(opaque(got));
    }
    // Without a vignette the pass is the plain grading, alpha included.
    vornPushTarget(layered);
    gradePass(source, 0, 0, 0, 0, 0);
    std::vector<unsigned char> want = readTarget(layered);
    vornPopTarget();
    vornPushTarget(single);
    gradeAndFinishPass(source, 0, 0, 0, 0, 0, 0.0f, nullptr);
    // Exact equality over whole pixels. The source's alpha is random, so a pass that forced alpha
    // to 255 without a vignette would fail here if the plain grading does not.
    EXPECT_EQ(readTarget(single), want);
    vornPopTarget();
}

// The final image in one pass gives what drawing the graded frame and adding the glow level
// gives, up to rounding, including sums that saturate; without a glow image, the frame alone.
TEST_F(PostTest, ComposeInOnePassMatchesAddingTheLayers) {
    RenderTarget* image = vornCreateTarget(64, 36, VORN_NOMIPMAP);
    upload(image, randomBytes(64 * 36 * 4, 11));
    // Much smaller than the destination, so the glow is stretched about eight times and the
    // filtering between its texels is compared as well.
    RenderTarget* glow = vornCreateTarget(8, 5, VORN_NOMIPMAP);
    upload(glow, randomBytes(8 * 5 * 4, 20));
    RenderTarget* layered = vornCreateTarget(64, 36, VORN_NOMIPMAP);
    RenderTarget* single = vornCreateTarget(64, 36, VORN_NOMIPMAP);
    // Pairs of effect level and glow level. With {0.8, 0.35}, an image byte of 200 under a glow
    // byte of 100 gives 160 + 35 = 195. The levels above 1 and below 0 make composePass treat
    // out-of-range values as vornDrawTarget does.
    const float cases[][2] = {{1, 0}, {0, 1}, {0.8f, 0.35f}, {1.5f, 0.6f}, {-1, 0.2f}, {0.7f, -1}};
    for (bool withGlow : {true, false})
        for (const auto& c : cases) {
            float e = c[0], g = c[1];
            vornPushTarget(layered);
            vornResetState(&vornBlack);
            const float effectColor[4] = {e, e, e, 1}, glowColor[4] = {g, g, g, 1};
            vornDrawTarget(image, effectColor, 0);
            if (withGlow) vornDrawTarget(glow, glowColor, VORN_NODEPTH | VORN_ADD);
            std::vector<unsigned char> want = readTarget(layered);
            vornPopTarget();
            vornPushTarget(single);
            // Both variants start from the same black state, so neither comparison depends on what
            // an earlier case left in the target.
            vornResetState(&vornBlack);
            composePass(image, withGlow ? glow : nullptr, e, g);
            std::vector<unsigned char> got = readTarget(single);
            vornPopTarget();
            // A stretched level is filtered at a different precision in a program than in the
            // fixed-function path, so two rounded terms can differ by a step.
            EXPECT_LE(largestColourDifference(want, got), 1)
                << "effect " << e << " glow " << g << (withGlow ? "" : " without glow");
            EXPECT_TRUE(opaque(got));
        }
}

// A program built without the chroma or the hue code gives the bytes the full program gives
// when that control is as good as 0, with and without the finishing strobe and vignette.
TEST_F(PostTest, GradingWithoutUnusedControlsGivesTheFullProgramsBytes) {
    RenderTarget* source = vornCreateTarget(64, 36, VORN_NOMIPMAP);
    upload(source, randomBytes(64 * 36 * 4, 5));
    RenderTarget* dest = vornCreateTarget(64, 36, VORN_NOMIPMAP);
    Texture* vignette = vornSolidTexture(4, 4, 200, 180, 160, 255, VORN_NOMIPMAP);
    // Not zero, so postGradeProgram chooses the full program, yet far below the rounding step of
    // the ordinary floats it is combined with, so it should not change a single byte.
    const float tiny = 1e-30f;
    // One control at most is set in each case: with both in use the full program is the one chosen
    // anyway and there would be nothing to compare.
    const struct {
        float chroma, hue;
    } cases[] = {{0, 0}, {2.5f, 0}, {0, 0.3f}};
    for (const auto& c : cases)
        for (const Texture* v : {(const Texture*)nullptr, (const Texture*)vignette}) {
            float fullChroma = c.chroma != 0 ? c.chroma : tiny, fullHue = c.hue != 0 ? c.hue : tiny;
            ASSERT_NE(postGradeProgram(c.chroma, c.hue), shaderPost);
            ASSERT_EQ(postGradeProgram(fullChroma, fullHue), shaderPost);
            std::vector<unsigned char> bytes[2];
            // Round 0 draws with the case's own values and so the reduced program; round 1
            // replaces the zeros by tiny and gets the full one. For {2.5, 0} that is hue 0 against
            // hue 1e-30, with chroma 2.5 in both.
            for (int full = 0; full < 2; full++) {
                vornPushTarget(dest);
                gradeAndFinishPass(source, full ? fullChroma : c.chroma, full ? fullHue : c.hue, 0.3f, -0.1f, 0.4f, 0.1f,
                               v);
                bytes[full] = readTarget(dest);
                vornPopTarget();
            }
            EXPECT_EQ(bytes[0], bytes[1]) << "chroma " << c.chroma << " hue " << c.hue << (v ? " finished" : "");
        }
}

TEST_F(PostTest, DownsampleBlursAndKeepsBrightness) {
    RenderTarget* source = vornCreateTarget(16, 16, VORN_NOMIPMAP);
    RenderTarget* dest = vornCreateTarget(8, 8, VORN_NOMIPMAP);
    vornPushTarget(dest);
    // A flat image must come out unchanged, which holds only if the blur's weights add up to 1.
    fillSolid(source, 80, 160, 240, 255);
    downsamplePass(source);
    Pixel flat = testReadPixel(3, 5);
    EXPECT_NEAR(flat.r, 80, 1);
    EXPECT_NEAR(flat.g, 160, 1);
    EXPECT_NEAR(flat.b, 240, 1);

    // A 2x2 white block under destination pixel (3, 3) spreads over its neighbours,
    // symmetrically, keeping its total.
    std::vector<unsigned char> block;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // Destination pixel 3 covers source texels 6 and 7 on each axis, so the block lies
            // exactly under pixel (3, 3) and the blur around it has to be symmetrical.
            unsigned char v = (x == 6 || x == 7) && (y == 6 || y == 7) ? 255 : 0;
            block.insert(block.end(), {v, v, v, 255});
        }
    upload(source, block);
    downsamplePass(source);
    std::vector<float> out = readFloats(8, 8);
    double total = 0;
    for (int i = 0; i < 64; i++) total += out[i * 4];
    // Four white source texels sum to 4.0. At half the size on each axis the red values should sum
    // to 1.0, which times 4 gives the same total.
    EXPECT_NEAR(total * 4.0, 4.0, 0.1);  // each destination pixel covers four source texels
    // All three lie in row 3, at columns 3, 2 and 0. The last is three destination pixels, or six
    // source texels, from the centre, and the blur must not reach that far.
    float centre = out[(3 * 8 + 3) * 4], side = out[(3 * 8 + 2) * 4], far = out[(3 * 8 + 0) * 4];
    EXPECT_GT(centre, side);
    EXPECT_GT(side, 0.0f);
    EXPECT_EQ(far, 0.0f);
    EXPECT_FLOAT_EQ(out[(3 * 8 + 4) * 4], side);
    EXPECT_FLOAT_EQ(out[(2 * 8 + 3) * 4], side);
    EXPECT_FLOAT_EQ(out[(4 * 8 + 3) * 4], side);
    vornPopTarget();
}

TEST_F(PostTest, PassKeepsDepthAndViewportRules) {
    RenderTarget* source = vornCreateTarget(16, 16, VORN_NOMIPMAP);
    RenderTarget* dest = vornCreateTarget(8, 8, VORN_NOMIPMAP);
    fillSolid(source, 10, 20, 30, 255);
    vornPushTarget(dest);
    vornResetState(nullptr);
    // Depth 0.3 and white are values the pass would not produce itself: a pass that wrote depth
    // would replace the first, and one that missed the pixel would leave the second.
    glClearDepth(0.3);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear value is context state and outlives this test, so it goes back to GL's default
    // before anything else clears depth.
    glClearDepth(1.0);
    downsamplePass(source);
    float depth = 0;
    glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.3f, 1e-4);
    EXPECT_NEAR(testReadPixel(2, 2).r, 10, 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // Starts at -1 so that a query that wrote nothing cannot pass for program 0, the
    // fixed-function state the pass must return to.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    // The deformation passes set the viewport to the source's size, whatever the destination.
    float points[3] = {1, 2, 3};
    // One point makes a 1x1 source, so the expected viewport size cannot be confused with that of
    // the 8x8 destination.
    RenderTarget* cloud = vornCreatePointTarget(points, 1, nullptr);
    deformPass(cloud, 0, 1, 0);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], 1);
    vornPopTarget();
}

// Runs a deformation pass over the points and returns the moved points (x, y, z, w each).
std::vector<float> deformPoints(void (*pass)(const RenderTarget*, float, float, float), const std::vector<float>& p,
                                float strength, float frequency, float time) {
    int count = (int)p.size() / 3;
    // The coordinates are not needed here, but the call allocates them for the caller, who has to
    // free them.
    float* coords = nullptr;
    RenderTarget* source = vornCreatePointTarget(p.data(), count, &coords);
    free(coords);
    // The destination has a texel for each source texel and 32-bit floats, so negative positions
    // are kept and tiny displacements are not rounded away.
    RenderTarget* dest = vornCreateTargetFormat(source->width, source->height, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
    vornPushTarget(dest);
    pass(source, strength, frequency, time);
    std::vector<float> out = readFloats(source->width, source->height);
    vornPopTarget();
    // The source can have more texels than there are points. Texel i holds point i, so cutting the
    // tail leaves just the moved points.
    out.resize((size_t)count * 4);
    return out;
}

TEST_F(PostTest, DeformationFieldsAreSmoothDistinctAndDivergenceFree) {
    // Step of the central differences. The positions are floats near 1, with rounding errors
    // around 1e-7; divided by 2h these stay near 1e-4, well below the bounds tested.
    const float h = 1e-3f;
    const float centres[][3] = {{0.3f, -0.7f, 1.1f}, {2.0f, 0.5f, -1.5f}, {-1.2f, 1.7f, 0.4f}};
    std::vector<float> points;
    // Each centre contributes seven points: itself at index 0, then for axis a the point at +h at
    // index 1 + 2a and the one at -h at index 2 + 2a. The index arithmetic in disp and the
    // differences below relies on this order.
    for (const auto& c : centres) {
        points.insert(points.end(), {c[0], c[1], c[2]});
        for (int axis = 0; axis < 3; axis++)
            for (float sign : {1.0f, -1.0f}) {
                float q[3] = {c[0], c[1], c[2]};
                q[axis] += sign * h;
                points.insert(points.end(), {q[0], q[1], q[2]});
            }
    }
    struct Pass {
        const char* name;
        void (*run)(const RenderTarget*, float, float, float);
    } passes[] = {{"deform", deformPass}, {"deform2", deform2Pass}};
    std::vector<float> moved[2];
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(passes[k].name);
        // No strength: every point stays exactly where it is.
        std::vector<float> still = deformPoints(passes[k].run, points, 0.0f, 1.3f, 2.0f);
        for (size_t i = 0; i < points.size() / 3; i++)
            for (int a = 0; a < 3; a++) ASSERT_EQ(still[i * 4 + a], points[i * 3 + a]);

        moved[k] = deformPoints(passes[k].run, points, 1.0f, 1.3f, 2.0f);
        for (size_t c = 0; c < 3; c++) {
            const size_t base = c * 7;
            // Displacement of point i of this group along axis a. Moved points take four floats
            // each and the originals three, hence the two strides.
            auto disp = [&](size_t i, int a) { return moved[k][(base + i) * 4 + a] - points[(base + i) * 3 + a]; };
            double divergence = 0, gradient = 0, length = 0;
            for (int a = 0; a < 3; a++) {
                // Sums the absolute values of all nine partial derivatives, while the divergence
                // adds only the three diagonal ones with their signs. For a = 1 the diagonal term
                // uses points 3 and 4.
                for (int b = 0; b < 3; b++)
                    gradient += std::fabs((disp(1 + 2 * b, a) - disp(2 + 2 * b, a)) / (2 * h));
                divergence += (disp(1 + 2 * a, a) - disp(2 + 2 * a, a)) / (2 * h);
                length += disp(0, a) * disp(0, a);
                EXPECT_EQ(moved[k][(base)*4 + 3], 1.0f);
            }
            EXPECT_GT(std::sqrt(length), 0.05);  // it does move
            EXPECT_GT(gradient, 0.5);            // and the motion varies in space
            // Measured against the gradient, since a weak field would pass a fixed bound too
            // easily: with a gradient of 0.5 the divergence must stay below 0.01.
            EXPECT_LT(std::fabs(divergence), 0.02 * gradient) << "centre " << c;
        }
    }
    // Both runs used the same points, strength, frequency and time, so a difference can come only
    // from the two fields. The w components are 1 in both and add nothing.
    double difference = 0;
    for (size_t i = 0; i < moved[0].size(); i++) difference += std::fabs(moved[0][i] - moved[1][i]);
    EXPECT_GT(difference, 0.5);
}

// Adds a synthetic scene whose depths are written straight into the textures, so the expected
// occlusion depends on no other drawing code. The program loading and the target stack check come
// from PostTest.
class SsaoTest : public PostTest {
protected:
    RenderTarget* scene = nullptr;
    RenderTarget* occlusion = nullptr;
    Texture* noise = nullptr;
    // Depth image: nothing drawn in the top 8 rows; below, the left half at 10, the right half at 11.
    void SetUp() override {
        scene = vornCreateTargetPair(64, 64, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_LUMINANCE32F_ARB, GL_LUMINANCE,
                                     GL_FLOAT);
        occlusion = vornCreateTargetFormat(64, 64, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
        // One colour throughout, so each pixel gets the same noise and differences in the result
        // come from the depths alone.
        noise = vornSolidTexture(4, 4, 200, 90, 150, 255, VORN_NOMIPMAP);
        std::vector<float> depth(64 * 64), colour(64 * 64 * 4, 0.5f);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) depth[y * 64 + x] = y >= 56 ? 0.0f : x < 32 ? 10.0f : 11.0f;
        // The pair's second texture holds the depths and its first the colour, a uniform 0.5
        // against which the combine test measures darkening.
        glBindTexture(GL_TEXTURE_2D, scene->secondTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_LUMINANCE, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, scene->colorTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 64, GL_RGBA, GL_FLOAT, colour.data());
    }
    // Runs the occlusion pass and returns its alpha, one byte per pixel at y * 64 + x. The result
    // also stays in the occlusion target, where the combine test uses it. A darken of 0 must give
    // no occlusion at all.
    std::vector<unsigned char> occlusionImage(float darken) {
        vornPushTarget(occlusion);
        ssaoPass(scene, noise, 0.37f, 2.0f, darken);
        std::vector<unsigned char> a(64 * 64);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 64, 64, GL_ALPHA, GL_UNSIGNED_BYTE, a.data());
        vornPopTarget();
        return a;
    }
};

TEST_F(SsaoTest, OccludesBehindADepthStepOnly) {
    std::vector<unsigned char> a = occlusionImage(1.0f);
    EXPECT_EQ(uniform(shaderSsao, "ballsize"), 2.0f);
    EXPECT_FLOAT_EQ(uniform(shaderSsao, "t"), 0.37f);
    EXPECT_LE(a[20 * 64 + 4], 2);   // open flat surface, near
    EXPECT_LE(a[20 * 64 + 60], 2);  // open flat surface, far
    // Column 33 is the second of the far half: depth 11, with the surface at depth 10 two columns
    // to its left.
    EXPECT_GT(a[20 * 64 + 33], 40);  // just behind the step
    EXPECT_EQ(a[60 * 64 + 10], 0);   // nothing drawn here
    std::vector<unsigned char> none = occlusionImage(0.0f);
    for (unsigned char v : none) ASSERT_EQ(v, 0);
}

TEST_F(SsaoTest, CombineDarkensByBlurredOcclusion) {
    RenderTarget* dest = vornCreateTarget(64, 64, VORN_NOMIPMAP);
    // Must come before the combine, which reads the occlusion target this call fills.
    std::vector<unsigned char> a = occlusionImage(1.0f);
    vornPushTarget(dest);
    ssaoCombinePass(scene, occlusion, 1.0f);
    Pixel open = testReadPixel(4, 20), step = testReadPixel(33, 20);
    vornPopTarget();
    EXPECT_NEAR(open.r, 128, 2);  // the scene colour 0.5 where nothing occludes
    EXPECT_LT(step.r, 128 - 15);
    // The blur mixes in less occluded neighbours, so the pixel may be lighter than its own
    // occlusion suggests but not much darker. With an occlusion byte of 80, 128 * (1 - 80 / 255)
    // is 87, and red must lie above 67 and below 113.
    EXPECT_GT(step.r, (int)(128 * (1.0 - a[20 * 64 + 33] / 255.0)) - 20);  // blurred, not harsher

    // A uniform half occlusion halves the colour.
    vornPushTarget(occlusion);
    vornResetState(nullptr);
    // The target stores alpha only, so the clear fills it with an occlusion of one half. The
    // combine then gives 0.5 * (1 - 0.5) * 255, about 64.
    glClearColor(0, 0, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    vornPopTarget();
    vornPushTarget(dest);
    ssaoCombinePass(scene, occlusion, 1.0f);
    EXPECT_NEAR(testReadPixel(30, 30).r, 64, 2);
    vornPopTarget();
}

}  // namespace
