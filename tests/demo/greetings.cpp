// The greetings corridor: the volume's block layout from decoded images, the per-frame
// reading of the greeting tracks, and whole frames of the effect on a real GL context.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <vector>

#include "app/lifecycle.h"
#include "app/state.h"
#include "demo/greetings.h"
#include "demo/timeline.h"
#include "engine/jpeg.h"
#include "engine/mesh.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

static const size_t SLICE = (size_t)GREETING_EDGE * GREETING_EDGE;
static const size_t BLOCK = SLICE * GREETING_EDGE;

static unsigned char texel(const std::vector<unsigned char>& v, int x, int y, int z) {
    return v[SLICE * z + (size_t)y * GREETING_EDGE + x];
}

// A 128 x 128 image whose pixel (x, row) has the colour given by f.
template <class F>
static std::vector<unsigned char> image(int width, int height, F f) {
    std::vector<unsigned char> rgb(3 * (size_t)width * height);
    for (int row = 0; row < height; row++)
        for (int x = 0; x < width; x++) f(x, row, &rgb[3 * ((size_t)row * width + x)]);
    return rgb;
}

TEST(GreetingVolume, BlockHoldsTheLargestChannelUprightInTheMiddleSlab) {
    auto rgb = image(GREETING_EDGE, GREETING_EDGE, [](int x, int row, unsigned char* p) {
        p[0] = p[1] = p[2] = 0;
        if (x == 3 && row == 5) p[0] = 255;                    // pure red
        if (x == 7 && row == 0) p[0] = p[1] = p[2] = 40;       // grey, top row
        if (x == 9 && row == 120) p[0] = 10, p[1] = 200, p[2] = 90;
    });
    std::vector<unsigned char> volume(GREETING_VOLUME_BYTES, 0xAB);
    greetingFillBlock(volume.data(), 2, rgb.data(), GREETING_EDGE, GREETING_EDGE);
    int base = 2 * GREETING_EDGE;
    for (int z = 0; z < GREETING_EDGE; z++) {
        bool slab = z >= 57 && z <= 71;
        SCOPED_TRACE(z);
        EXPECT_EQ(texel(volume, 3, 127 - 5, base + z), slab ? 255 : 0);
        EXPECT_EQ(texel(volume, 7, 127, base + z), slab ? 40 : 0);
        EXPECT_EQ(texel(volume, 9, 127 - 120, base + z), slab ? 200 : 0);
        EXPECT_EQ(texel(volume, 3, 5, base + z), 0);  // not flipped: row 5 is y 122
    }
    // Every other texel of the block is cleared, and the neighbouring blocks are untouched.
    size_t nonzero = 0;
    for (size_t i = BLOCK * 2; i < BLOCK * 3; i++) nonzero += volume[i] != 0;
    EXPECT_EQ(nonzero, 3u * 15u);
    EXPECT_EQ(volume[BLOCK * 2 - 1], 0xAB);
    EXPECT_EQ(volume[BLOCK * 3], 0xAB);
}

TEST(GreetingVolume, ImagesOfOtherSizesStayInsideTheirPixels) {
    std::vector<unsigned char> volume(GREETING_VOLUME_BYTES, 0xAB);
    // A 4 x 2 white image: only its own pixels light up; the rest of the block reads 0.
    auto small = image(4, 2, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
    greetingFillBlock(volume.data(), 6, small.data(), 4, 2);
    size_t lit = 0;
    for (size_t i = BLOCK * 6; i < BLOCK * 7; i++) lit += volume[i] != 0;
    EXPECT_EQ(lit, 8u * 15u);
    EXPECT_EQ(texel(volume, 3, 126, 6 * GREETING_EDGE + 60), 255);
    EXPECT_EQ(texel(volume, 4, 127, 6 * GREETING_EDGE + 60), 0);
    // A wider image contributes its top-left corner; the image's own row stride is kept.
    auto wide = image(200, 130, [](int x, int row, unsigned char* p) { p[0] = p[1] = p[2] = (x == row) ? 99 : 0; });
    greetingFillBlock(volume.data(), 0, wide.data(), 200, 130);
    EXPECT_EQ(texel(volume, 10, 127 - 10, 64), 99);
    EXPECT_EQ(texel(volume, 11, 127 - 10, 64), 0);
    // No image (a decode failure that was let through): an empty block.
    greetingFillBlock(volume.data(), 1, nullptr, 0, 0);
    for (size_t i = BLOCK; i < BLOCK * 2; i += 997) ASSERT_EQ(volume[i], 0);
}

// ---------------------------------------------------------------- frames on a GL context

static const int W = 160, H = 90;

class GreetingsFrame : public testing::Test {
protected:
    static RenderTarget* target;
    static void SetUpTestSuite() {
        testInitGL(W, H);
        shared.halfTarget = vornCreateTarget(W / 2, H / 2, 0);
        shared.planeMesh = vornCreatePlane(1, 1, 1.0f, 1.0f, VORN_MESH_TANGENTS);
        greetingsAlloc();
        loadShaders();
        greetingsInit();
        shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
        target = vornCreateTarget(W, H, 0);
        appState.loadingDone = 1;
        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(10.0);
        musicOpen();
        registerTracks("tests/fixtures/no-such-folder/sync");
        musicPlay();
    }
    void SetUp() override {
        for (int i = 0; i < SYNC_TRACK_COUNT; i++) testSetTrack(*syncTrackHandle(i), 0);
        // Eye on +x looking down the corridor at greeting 2.
        testSetTrack(trackCamRot, 0.5f);
        testSetTrack(trackCamDist, 2.6f);
        testSetTrack(trackCamYpos, 1.5f);
        testSetTrack(trackTgtY, 1.5f);
        testSetTrack(trackCamFov, 65.0f);
        for (int i = 0; i < GREETING_IMAGES; i++) {
            testSetTrack(trackGrtzFade[i], 1.0f);
            testSetTrack(trackGrtzDist[i], 0.0f);
            testSetTrack(trackGrtzFogi[i], 0.0f);
        }
    }
    // Renders one frame into the test's own main target and reads it back.
    std::vector<unsigned char> frame(float t) {
        vornPushTarget(target);
        greetingsRender(t);
        std::vector<unsigned char> pixels(4 * W * H);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        vornPopTarget();
        return pixels;
    }
};
RenderTarget* GreetingsFrame::target = nullptr;

// Sum of absolute channel differences over a column band of the frame.
static long difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x0, int x1) {
    long sum = 0;
    for (int y = 0; y < H; y++)
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++) sum += std::abs(a[4 * (y * W + x) + c] - b[4 * (y * W + x) + c]);
    return sum;
}

TEST_F(GreetingsFrame, FixedBoxDataAndTheVolumeOnTheCard) {
    for (int i = 0; i < GREETING_IMAGES; i++) {
        EXPECT_EQ(greetingPositions[3 * i + 1], 2.5f - (float)i);
        EXPECT_EQ(greetingPositions[3 * i] + greetingPositions[3 * i + 2], 0.0f);
        EXPECT_EQ(greetingDirections[3 * i + 1], 1.0f);
        EXPECT_EQ(greetingAttribA[3 * i], (float)i / 7.0f);
    }
    // The uploaded volume holds greeting 4's card, upright, in its slab only.
    std::vector<unsigned char> volume(GREETING_VOLUME_BYTES);
    glBindTexture(GL_TEXTURE_3D, greetingVolume);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, volume.data());
    int w = 0, h = 0;
    unsigned char* rgb = vornDecodeJPEG("data/greets_grumvale.jpg", &w, &h);
    ASSERT_TRUE(rgb);
    ASSERT_EQ(w, GREETING_EDGE);
    long lit = 0, mismatched = 0, outside = 0;
    for (int y = 0; y < GREETING_EDGE; y++)
        for (int x = 0; x < GREETING_EDGE; x++) {
            const unsigned char* p = rgb + 3 * ((GREETING_EDGE - 1 - y) * w + x);
            int expected = std::max(p[0], std::max(p[1], p[2]));
            lit += expected > 128;
            mismatched += texel(volume, x, y, 4 * GREETING_EDGE + 64) != expected;
            outside += texel(volume, x, y, 4 * GREETING_EDGE + 56) + texel(volume, x, y, 4 * GREETING_EDGE + 72);
        }
    free(rgb);
    EXPECT_GT(lit, 200);  // the card has letters to compare
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(GreetingsFrame, TracksFillTheAttributeVectors) {
    for (int i = 0; i < GREETING_IMAGES; i++) {
        testSetTrack(trackGrtzDist[i], -1.0f - i);
        testSetTrack(trackGrtzFogi[i], 0.25f * i);
        testSetTrack(trackGrtzFade[i], 0.1f * i);
    }
    greetingsReadTracks();
    for (int i = 0; i < GREETING_IMAGES; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(greetingAttribA[3 * i + 1], -1.0f - i);
        EXPECT_FLOAT_EQ(greetingAttribA[3 * i + 2], 0.25f * i);
        EXPECT_FLOAT_EQ(greetingAttribB[3 * i], 0.1f * i);
        EXPECT_EQ(greetingAttribA[3 * i], (float)i / 7.0f);  // untouched by the tracks
    }
}

TEST_F(GreetingsFrame, FrameShowsWallsAndGreetingsThatMove) {
    auto a = frame(40.0f);
    // Content: not black, not one flat colour.
    long sum = 0;
    int lo = 255, hi = 0;
    for (int i = 0; i < W * H; i++) {
        int v = a[4 * i] + a[4 * i + 1] + a[4 * i + 2];
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(sum / (W * H), 8);
    EXPECT_GT(hi - lo, 120);

    // The greetings sit in the middle of the picture; the walls fill its sides.
    const int mid0 = W * 3 / 8, mid1 = W * 5 / 8;
    for (int i = 0; i < GREETING_IMAGES; i++) testSetTrack(trackGrtzFade[i], 0.0f);
    auto faded = frame(40.0f);
    EXPECT_GT(difference(a, faded, mid0, mid1), 2000);
    EXPECT_EQ(difference(a, faded, 0, W / 8), 0);  // zero fade leaves the walls fully drawn
    EXPECT_EQ(difference(a, faded, W * 7 / 8, W), 0);

    // Sliding a greeting out of its box removes it; the pattern position moves the rest.
    for (int i = 0; i < GREETING_IMAGES; i++) testSetTrack(trackGrtzFade[i], 1.0f);
    testSetTrack(trackGrtzDist[2], -12.0f);
    auto away = frame(40.0f);
    EXPECT_GT(difference(a, away, mid0, mid1), 1000);
    testSetTrack(trackGrtzDist[2], 0.0f);
    auto later = frame(40.3f);
    EXPECT_GT(difference(a, later, mid0, mid1), 500);
}
