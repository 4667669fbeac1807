// Textures: padding of loaded images and the mask's red channel as alpha, bad input paths,
// the mipmap filter and its level chain, and the noise texture's draws from the shared sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/state.h"
#include "base/memory.h"
#include "base/random.h"
#include "base/report.h"
#include "engine/jpeg.h"
#include "engine/state.h"
#include "engine/texture.h"
#include "tests/support/gl_context.h"

static const char* kColour = "tests/fixtures/colour_640x480.jpg";
static const char* kMask = "tests/fixtures/mask_640x480.jpg";
static const char* kSmallMask = "tests/fixtures/mask_320x240.jpg";

// Level 0 (or another level) of a texture read back as RGBA bytes.
static std::vector<unsigned char> readLevel(const Texture* t, int level, int* w = nullptr, int* h = nullptr) {
    glBindTexture(GL_TEXTURE_2D, t->id);
    GLint lw = 0, lh = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &lw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &lh);
    std::vector<unsigned char> out((size_t)lw * lh * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!out.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    if (w) *w = lw;
    if (h) *h = lh;
    return out;
}

static int levelWidth(const Texture* t, int level, GLenum what = GL_TEXTURE_WIDTH) {
    glBindTexture(GL_TEXTURE_2D, t->id);
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
}

TEST(Texture, NextPow2) {
    struct {
        int n, expected;
    } cases[] = {{2, 2}, {3, 4}, {480, 512}, {640, 1024}, {1024, 1024}, {1025, 2048}, {65536, 65536},
                 {1, 0},  {0, 0}, {-5, 0},    {65537, 0}};
    for (auto c : cases) EXPECT_EQ(vornNextPow2(c.n), c.expected) << c.n;
}

TEST(Texture, LoadedImageIsPaddedWithOpaqueWhite) {
    testInitGL();
    int w, h;
    unsigned char* rgb = vornDecodeJPEG(kColour, &w, &h);
    ASSERT_NE(rgb, nullptr);
    int stepsBefore = appState.loadingSteps;
    Texture* t = vornLoadTexture(kColour, nullptr, VORN_NOMIPMAP);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(appState.loadingSteps, stepsBefore + 1);
    EXPECT_EQ(t->width, 1024);
    EXPECT_EQ(t->height, 512);
    EXPECT_FLOAT_EQ(t->scaleX, 0.625f);
    EXPECT_FLOAT_EQ(t->scaleY, 0.9375f);
    EXPECT_FLOAT_EQ(t->scaleZ, 1.0f);
    EXPECT_EQ(t->flags, (uint32_t)VORN_NOMIPMAP);
    EXPECT_EQ(levelWidth(t, 1), 0);  // no mipmaps with VORN_NOMIPMAP

    int tw, th;
    std::vector<unsigned char> tex = readLevel(t, 0, &tw, &th);
    ASSERT_EQ(tw, 1024);
    ASSERT_EQ(th, 512);
    // The image sits in the top-left corner, first JPEG row as texture row 0, opaque.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) {
            const unsigned char* p = &tex[((size_t)y * 1024 + x) * 4];
            const unsigned char* s = rgb + ((size_t)y * 640 + x) * 3;
            ASSERT_TRUE(p[0] == s[0] && p[1] == s[1] && p[2] == s[2] && p[3] == 255) << x << "," << y;
        }
    // Everything outside the image is opaque white.
    for (int y = 0; y < 512; y++)
        for (int x = (y < 480 ? 640 : 0); x < 1024; x++)
            ASSERT_EQ(memcmp(&tex[((size_t)y * 1024 + x) * 4], "\xff\xff\xff\xff", 4), 0) << x << "," << y;
    free(rgb);
}

TEST(Texture, MaskRedChannelBecomesAlpha) {
    testInitGL();
    int w, h;
    unsigned char* colour = vornDecodeJPEG(kColour, &w, &h);
    unsigned char* mask = vornDecodeJPEG(kMask, &w, &h);
    ASSERT_TRUE(colour && mask);

    Texture* both = vornLoadTexture(kColour, kMask, VORN_NOMIPMAP);
    Texture* maskOnly = vornLoadTexture(nullptr, kMask, VORN_NOMIPMAP);
    ASSERT_TRUE(both && maskOnly);
    EXPECT_EQ(maskOnly->width, 1024);
    EXPECT_FLOAT_EQ(maskOnly->scaleY, 0.9375f);
    std::vector<unsigned char> a = readLevel(both, 0);
    std::vector<unsigned char> b = readLevel(maskOnly, 0);
    int transparent = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3) {
            size_t t = ((size_t)y * 1024 + x) * 4, s = ((size_t)y * 640 + x) * 3;
            ASSERT_EQ(a[t + 0], colour[s + 0]);
            ASSERT_EQ(a[t + 3], mask[s + 0]) << x << "," << y;
            // Without a colour image the colour is white, shaped by the mask.
            ASSERT_TRUE(b[t] == 255 && b[t + 1] == 255 && b[t + 2] == 255) << x << "," << y;
            ASSERT_EQ(b[t + 3], mask[s + 0]);
            if (mask[s] < 128) transparent++;
        }
    EXPECT_GT(transparent, 1000);  // the ramp's dark half really lowered alpha
    free(colour);
    free(mask);
}

TEST(Texture, OddSizesAndMipmappedLoad) {
    testInitGL();
    // A one-pixel-wide image keeps width 1; 3 rows pad to 4.
    Texture* thin = vornLoadTexture("tests/fixtures/thin_1x3.jpg", nullptr, VORN_NOMIPMAP);
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->width, 1);
    EXPECT_EQ(thin->height, 4);
    EXPECT_FLOAT_EQ(thin->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(thin->scaleY, 0.75f);
    std::vector<unsigned char> px = readLevel(thin, 0);
    EXPECT_NEAR(px[0], 200, 8);
    EXPECT_EQ(memcmp(&px[12], "\xff\xff\xff\xff", 4), 0);  // padding row

    // A power-of-two greyscale image needs no padding; without VORN_NOMIPMAP it gets a full chain.
    Texture* grey = vornLoadTexture("tests/fixtures/grey_64x64.jpg", nullptr, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->width, 64);
    EXPECT_FLOAT_EQ(grey->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(grey->scaleY, 1.0f);
    EXPECT_EQ(levelWidth(grey, 6), 1);
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);  // levelWidth bound it
    EXPECT_EQ(maxLevel, 6);
}

TEST(Texture, BadInputIsReportedAndReturnsNull) {
    testInitGL();
    struct {
        const char* colour;
        const char* alpha;
        std::string report;
    } cases[] = {
        {nullptr, nullptr, "stoopid"},
        {kColour, kSmallMask,
         "image sizes differ: tests/fixtures/colour_640x480.jpg is 640x480, tests/fixtures/mask_320x240.jpg is 320x240"},
        {"tests/fixtures/not_a_jpeg.jpg", nullptr,
         "error decoding JPEG file tests/fixtures/not_a_jpeg.jpg: Not a JPEG file: starts with 0x54 0x68"},
        {kColour, "tests/fixtures/truncated.jpg",
         "error decoding JPEG file tests/fixtures/truncated.jpg: Invalid JPEG file structure: missing SOS marker"},
        {"tests/fixtures/absent.jpg", kMask, "error opening file: tests/fixtures/absent.jpg"},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        int steps = appState.loadingSteps;
        EXPECT_EQ(vornLoadTexture(c.colour, c.alpha, 0), nullptr) << c.report;
        ASSERT_EQ(capture.reports.size(), 1u) << c.report;
        EXPECT_EQ(capture.reports[0].text, c.report);
        EXPECT_EQ(appState.loadingSteps, steps);
    }
}

// An image queued on the start-up job thread loads as the direct load does, and a bad image's
// report shows once, at the load, with no loading step.
TEST(Texture, PrefetchedImagesLoadLikeDirectOnesAndReportAtTheLoad) {
    testInitGL();
    struct {
        const char* colour;
        const char* alpha;
    } good[] = {{kColour, nullptr}, {nullptr, kMask}, {kColour, kMask}, {"tests/fixtures/thin_1x3.jpg", nullptr}};
    for (const auto& c : good) {
        int steps = appState.loadingSteps;
        Texture* direct = vornLoadTexture(c.colour, c.alpha, VORN_NOMIPMAP);
        vornPrefetchTexture(c.colour, c.alpha);
        Texture* ahead = vornLoadTexture(c.colour, c.alpha, VORN_NOMIPMAP);
        ASSERT_TRUE(direct && ahead);
        EXPECT_EQ(appState.loadingSteps, steps + 2);
        EXPECT_EQ(ahead->width, direct->width);
        EXPECT_EQ(ahead->height, direct->height);
        EXPECT_EQ(ahead->scaleX, direct->scaleX);
        EXPECT_EQ(ahead->scaleY, direct->scaleY);
        EXPECT_EQ(readLevel(ahead, 0), readLevel(direct, 0)) << (c.colour ? c.colour : c.alpha);
    }
    struct {
        const char* colour;
        const char* alpha;
        const char* report;
    } bad[] = {
        {kColour, kSmallMask, "image sizes differ"},
        {"tests/fixtures/not_a_jpeg.jpg", nullptr, "error decoding JPEG file tests/fixtures/not_a_jpeg.jpg"},
        {"tests/fixtures/absent.jpg", kMask, "error opening file: tests/fixtures/absent.jpg"},
    };
    for (const auto& c : bad) {
        ReportCapture capture;
        vornPrefetchTexture(c.colour, c.alpha);
        int steps = appState.loadingSteps;
        EXPECT_EQ(vornLoadTexture(c.colour, c.alpha, 0), nullptr) << c.report;
        ASSERT_EQ(capture.reports.size(), 1u) << c.report;
        EXPECT_EQ(capture.reports[0].text.find(c.report), 0u) << capture.last();
        EXPECT_EQ(appState.loadingSteps, steps);
    }
}

// Scratch sizes are computed in 64 bits: an image whose float rows need more than the arena
// holds is refused, not wrapped to a small request that then runs past the pixels.
TEST(Texture, ScratchForAnImageBeyondTheArenaIsRefused) {
    struct {
        int w, h;
    } cases[] = {{65536, 65536}, {1 << 30, 4}, {8192, 8192}};
    std::vector<unsigned char> pixels(64, 7);  // far smaller than the sizes claim: never read
    for (const auto& c : cases) {
        ReportCapture capture;
        size_t top = vornArenaTop();
        int w = c.w, h = c.h;
        vornHalveImage(&w, &h, pixels.data());
        ASSERT_EQ(capture.reports.size(), 1u) << c.w << "x" << c.h;
        EXPECT_EQ(capture.last(), "out of tempmalloc");
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(vornArenaTop(), top);
    }
}

TEST(Texture, SolidTextureLevels) {
    testInitGL();
    struct {
        int w, h;
        uint32_t flags;
        int levels;
        int lastW, lastH;
    } cases[] = {
        {128, 128, 0, 8, 1, 1},
        {128, 128, VORN_NOMIPMAP, 1, 128, 128},
        {256, 1, 0, 9, 1, 1},
        {1, 1, 0, 1, 1, 1},
    };
    for (auto c : cases) {
        Texture* t = vornSolidTexture(c.w, c.h, 10, 200, 30, 255, c.flags);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.w);
        EXPECT_EQ(t->height, c.h);
        EXPECT_FLOAT_EQ(t->scaleX, 1.0f);
        EXPECT_EQ(levelWidth(t, c.levels - 1), c.lastW) << c.w << "x" << c.h;
        EXPECT_EQ(levelWidth(t, c.levels - 1, GL_TEXTURE_HEIGHT), c.lastH) << c.w << "x" << c.h;
        EXPECT_EQ(levelWidth(t, c.levels), 0) << c.w << "x" << c.h;
        // A chain names its last level (so the driver allocates it whole at once); that level
        // is the 1x1 one, so sampling still reaches it. A single level keeps the default.
        GLint maxLevel = -1;
        glBindTexture(GL_TEXTURE_2D, t->id);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(maxLevel, c.flags & VORN_NOMIPMAP ? 1000 : c.levels - 1) << c.w << "x" << c.h;
        // 256x1 is only ever halved in x.
        if (c.h == 1) {
            for (int l = 0; l < c.levels; l++) EXPECT_EQ(levelWidth(t, l, GL_TEXTURE_HEIGHT), 1);
        }
        std::vector<unsigned char> px = readLevel(t, 0);
        EXPECT_EQ(px[1], 200);
    }
}

TEST(Texture, NoiseDrawsOneDiscardedIntegerThenFourFloatsPerPixel) {
    testInitGL();
    vornRandState = 12345u;
    Texture* t = vornNoiseTexture(4, 2, VORN_NOMIPMAP);
    ASSERT_NE(t, nullptr);
    uint32_t after = vornRandState;
    std::vector<unsigned char> px = readLevel(t, 0);
    ASSERT_EQ(px.size(), 4u * 2u * 4u);
    vornRandState = 12345u;
    for (int i = 0; i < 8; i++) {
        vornRand();
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(px[i * 4 + c], (int)(vornRandf() * 255.0f)) << "pixel " << i << " channel " << c;
    }
    EXPECT_EQ(vornRandState, after);
    // A mipmapped noise texture draws the same amount.
    vornRandState = 12345u;
    ASSERT_NE(vornNoiseTexture(4, 2, 0), nullptr);
    EXPECT_EQ(vornRandState, after);
}

TEST(Mipmap, FilterWeights) {
    float w[16];
    vornMipmapWeights(w);
    float sum = 0;
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(w[i], w[15 - i]);
        sum += w[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    const float centreOutwards[8] = {0.41273f, 0.163414f, -0.041122f, -0.052123f,
                                     0.004049f, 0.012856f, 0.000587f, -0.000391f};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(w[8 + i], centreOutwards[i], 2e-6f) << i;
}

TEST(Mipmap, HalvingUsesTapsAroundTwiceTheOutputIndex) {
    // A single opaque texel in a 32x1 alpha row: output column k receives weight(2k + 8 - c).
    float w[16];
    vornMipmapWeights(w);
    const int c = 13;
    std::vector<unsigned char> px(32 * 4, 0);
    px[c * 4 + 3] = 255;
    int width = 32, height = 1;
    size_t top = vornArenaTop();
    vornHalveImage(&width, &height, px.data());
    EXPECT_EQ(vornArenaTop(), top);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 1);
    for (int k = 0; k < 16; k++) {
        int i = 2 * k + 8 - c;
        float v = (i >= 0 && i < 16) ? w[i] * 255.9f : 0.0f;
        int expected = v > 0 ? (int)v : 0;
        EXPECT_EQ(px[k * 4 + 3], expected) << "column " << k;
        EXPECT_EQ(px[k * 4 + 0], 0);
    }
}

TEST(Mipmap, ColourIsAveragedInLinearLight) {
    // A checkerboard of 255 and 64: in the interior of the half-size image colour is the mean in
    // linear light (gamma 2), sqrt((1 + (64/255)^2) / 2) x 255.9 = 186.5, where a plain byte mean
    // would give 159; alpha is averaged as is, (1 + 64/255) / 2 x 255.9 = 160.1.
    const int n = 64;
    std::vector<unsigned char> px(n * n * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            for (int ch = 0; ch < 4; ch++) px[(y * n + x) * 4 + ch] = ((x + y) % 2 == 0) ? 255 : 64;
    int w = n, h = n;
    vornHalveImage(&w, &h, px.data());
    ASSERT_EQ(w, n / 2);
    ASSERT_EQ(h, n / 2);
    for (int y = 6; y < w - 6; y++)
        for (int x = 6; x < w - 6; x++) {
            const unsigned char* p = &px[(y * w + x) * 4];
            ASSERT_NEAR(p[0], 186, 1) << x << "," << y;
            ASSERT_NEAR(p[2], 186, 1) << x << "," << y;
            ASSERT_NEAR(p[3], 160, 1) << x << "," << y;
        }
    // Rows beyond the border contribute nothing: the corner is darker than the interior.
    EXPECT_LT(px[3], 150);
}

// The 2:1 step straight from its definition, one channel at a time, every tap summed in
// order with zeros outside the image: the reference the builder's bytes must equal.
static void referenceHalve(int* width, int* height, std::vector<unsigned char>& px) {
    float wt[16];
    vornMipmapWeights(wt);
    int w = *width, h = *height, nw = w >= 2 ? w / 2 : 1, nh = h >= 2 ? h / 2 : 1;
    std::vector<unsigned char> out((size_t)nw * nh * 4);
    for (int c = 0; c < 4; c++) {
        auto lin = [&](int x, int y) -> float {
            if (x < 0 || x >= w || y < 0 || y >= h) return 0.0f;
            float v = px[((size_t)y * w + x) * 4 + c] / 255.0f;
            return c < 3 ? v * v : v;
        };
        std::vector<float> vert((size_t)w * nh);
        for (int k = 0; k < nh; k++)
            for (int x = 0; x < w; x++) {
                float sum = 0.0f;
                if (h >= 2)
                    for (int i = 0; i < 16; i++) sum += wt[i] * lin(x, 2 * k + 8 - i);
                else
                    sum = lin(x, 0);
                vert[(size_t)k * w + x] = sum;
            }
        for (int k = 0; k < nh; k++)
            for (int j = 0; j < nw; j++) {
                float sum = 0.0f;
                if (w >= 2) {
                    for (int i = 0; i < 16; i++) {
                        int x = 2 * j + 8 - i;
                        sum += wt[i] * (x >= 0 && x < w ? vert[(size_t)k * w + x] : 0.0f);
                    }
                } else {
                    sum = vert[k];
                }
                float v = (c < 3 ? std::sqrt(sum) : sum) * 255.9f;
                out[((size_t)k * nw + j) * 4 + c] = !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : (unsigned char)(int)v;
            }
    }
    px = out;
    *width = nw;
    *height = nh;
}

// The same bytes as the definition for every shape: thin images, small and odd ones, and levels
// large enough to be split over two threads.
TEST(Mipmap, HalvingGivesTheBytesOfTheDefinition) {
    const int sizes[][2] = {{1, 1},  {2, 1},   {1, 2},  {256, 1},   {1, 64},   {4, 4},
                            {13, 9}, {300, 3}, {32, 8}, {128, 128}, {1024, 256}};
    uint32_t seed = 5;
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        std::vector<unsigned char> px((size_t)w * h * 4);
        for (unsigned char& b : px) {
            seed = seed * 1664525u + 1013904223u;
            b = (unsigned char)(seed >> 24);
        }
        // A few flat runs of black and white, where rounding and clamping are tested hardest.
        for (size_t i = 0; i < px.size() / 8; i++) px[i] = (i / 64) % 2 ? 255 : 0;
        std::vector<unsigned char> want = px;
        int ww = w, wh = h;
        referenceHalve(&ww, &wh, want);
        int gw = w, gh = h;
        vornHalveImage(&gw, &gh, px.data());
        ASSERT_EQ(gw, ww) << w << "x" << h;
        ASSERT_EQ(gh, wh) << w << "x" << h;
        px.resize(want.size());
        EXPECT_EQ(px, want) << w << "x" << h;
    }
}

TEST(Mipmap, UploadedLevelsMatchRepeatedHalving) {
    testInitGL();
    const int w0 = 16, h0 = 8;
    std::vector<unsigned char> src(w0 * h0 * 4);
    for (size_t i = 0; i < src.size(); i++) src[i] = (unsigned char)((i * 37 + i / 7) & 255);
    std::vector<unsigned char> uploaded = src;
    GLuint id;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    size_t top = vornArenaTop();
    vornUploadMipmaps(w0, h0, uploaded.data());
    EXPECT_EQ(vornArenaTop(), top);

    Texture t{id, 1, 1, 1, w0, h0, 0};
    std::vector<unsigned char> expected = src;
    int w = w0, h = h0;
    for (int level = 0; level <= 4; level++) {
        int lw, lh;
        std::vector<unsigned char> got = readLevel(&t, level, &lw, &lh);
        ASSERT_EQ(lw, w) << "level " << level;
        ASSERT_EQ(lh, h) << "level " << level;
        EXPECT_EQ(memcmp(got.data(), expected.data(), got.size()), 0) << "level " << level;
        vornHalveImage(&w, &h, expected.data());
    }
    EXPECT_EQ(levelWidth(&t, 5), 0);
}
