// One frame of the show through the real start-up, with a test track set: the effect slot,
// grading, strobe, text overlay, vignette, glow composition, letterbox and the end row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lifecycle.h"
#include "app/state.h"
#include "app/suspend.h"
#include "app/window.h"
#include "base/random.h"
#include "demo/effects.h"
#include "demo/timeline.h"
#include "engine/obj.h"
#include "engine/screen.h"
#include "engine/state.h"
#include "engine/texture.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "show/registry.h"
#include "tests/support/gl_context.h"

static const int W = 128, H = 72;

static int effectCalls = 0;
static float effectPattern = -1;
static void testEffect(float pattern) {
    effectCalls++;
    effectPattern = pattern;
    vornResetState(&vornBlack);
}

static int stepsAtStartUp = -1;
static int imagesLeftAhead = -1, modelsLeftAhead = -1;

class Timeline : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testInitGL(W, H);
        timelinePrefetch();
        timelineLoad();
        imagesLeftAhead = vornTexturesAhead();
        modelsLeftAhead = vornModelsAhead();
        stepsAtStartUp = appState.loadingSteps;
        appState.loadingDone = 1;
        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(10.0);
        musicOpen();
        registerTracks("tests/fixtures/no-such-folder/sync");
        musicPlay();
        effects.frames[2] = testEffect;
    }
    void SetUp() override {
        for (int i = 0; i < SYNC_TRACK_COUNT; i++) testSetTrack(*syncTrackHandle(i), 0);
        testSetTrack(trackEffectBr, 1);
        quitRequested = 0;
        effectCalls = 0;
        audioSetVirtualTime(10.0);
    }
    // Draws one frame and reads the window pixel before the swap.
    Pixel frameAt(int x, int y) {
        timelineFrame();
        return testReadPixel(x, y);
    }
};

TEST_F(Timeline, NoEffectGivesABlackFrame) {
    for (float fx : {0.0f, 0.5f, -1.0f, 8.0f}) {
        testSetTrack(trackFxnum, fx);
        Pixel p = frameAt(W / 2, H / 2);
        EXPECT_EQ(p.r + p.g + p.b, 0) << "fxnum " << fx;
    }
    EXPECT_EQ(effectCalls, 0);
    testSetTrack(trackFxnum, 2.999f);
    frameAt(W / 2, H / 2);
    EXPECT_EQ(effectCalls, 1);
    EXPECT_NEAR(effectPattern, 10.0 * 23.2 / 64, 0.01);
}

TEST_F(Timeline, StrobeSaturatesBeforeTheVignette) {
    testSetTrack(trackStrobe, 1);
    Pixel centre = frameAt(W / 2, H / 2);
    Pixel corner = testReadPixel(0, 0);
    EXPECT_GE(centre.r, 250);
    EXPECT_LT(corner.r, centre.r - 40);  // the vignette darkens the corners of the white frame
    testSetTrack(trackEffectBr, 0.5f);
    EXPECT_NEAR(frameAt(W / 2, H / 2).r, 128, 6);
}

TEST_F(Timeline, GlowAloneShowsOnlyTheBlurredLevels) {
    testSetTrack(trackStrobe, 1);
    testSetTrack(trackEffectBr, 0);
    EXPECT_EQ(frameAt(W / 2, H / 2).r, 0);
    testSetTrack(trackGlowBr, 0.1f);
    Pixel glow = frameAt(W / 2, H / 2);
    EXPECT_GT(glow.r, 40);   // four blurred levels, each about white, scaled by 0.1
    EXPECT_LT(glow.r, 110);
}

TEST_F(Timeline, TextOverlayFollowsBlendAndAlpha) {
    testSetTrack(trackTextBr, 1);
    testSetTrack(trackTextAlpha, 5);
    testSetTrack(trackTextBlend, 0);
    timelineFrame();
    long hidden = 0, shown = 0;
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) hidden += testReadPixel(x, y).r;
    testSetTrack(trackTextBlend, 2);
    timelineFrame();
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) shown += testReadPixel(x, y).r;
    EXPECT_EQ(hidden, 0);
    EXPECT_GT(shown, 0);  // the logo is added
}

TEST_F(Timeline, FourThreeDisplayKeepsTheBandsBlack) {
    testSetTrack(trackStrobe, 1);
    DisplaySettings saved = appState.displaySettings;
    vornSetAspect(&appState.displaySettings, 0);
    vornPublishScreen();
    Viewport band = vornLetterbox(W, H, appState.displaySettings.aspectScale);
    Pixel inside = frameAt(W / 2, H / 2);
    Pixel above = testReadPixel(W / 2, band.y + band.height + 1);
    Pixel below = testReadPixel(W / 2, band.y - 2);
    appState.displaySettings = saved;
    vornPublishScreen();
    EXPECT_GE(inside.r, 250);
    EXPECT_EQ(above.r, 0);
    EXPECT_EQ(below.r, 0);
}

TEST_F(Timeline, TheShowEndsOnTheFirstFrameOfPatternEighty) {
    audioSetVirtualTime(5119.5 / 23.2);
    timelineFrame();
    EXPECT_EQ(quitRequested, 0);
    audioSetVirtualTime(5120.0 / 23.2);
    timelineFrame();
    EXPECT_EQ(quitRequested, 1);
}

// Every resource the start-up makes counts one step: 1 in vornInit (the white texture) and 52
// in timelineLoad (19 textures, 24 render targets, 9 meshes).
TEST_F(Timeline, StartUpCountsOneLoadingStepPerResource) { EXPECT_EQ(stepsAtStartUp, 53); }

// The start-up queues its files ahead in a list of its own: each of them must be one the
// loading then takes, or its decoded data would only wait in memory.
TEST_F(Timeline, EverythingQueuedAheadIsTakenByTheLoading) {
    EXPECT_EQ(imagesLeftAhead, 0);
    EXPECT_EQ(modelsLeftAhead, 0);
}

// Music that ends before row 5120 ends the show where it ends, or starts it again with --loop.
TEST_F(Timeline, MusicShorterThanTheShowEndsItOrLoopsAtItsEnd) {
    uint32_t show = musicStream;
    musicStream = BASS_StreamCreateFile(FALSE, "tests/fixtures/tone.mp3", 0, 0, BASS_STREAM_PRESCAN);  // 6 s
    ASSERT_NE(musicStream, 0u);
    audioSetVirtualTime(5.0);
    musicPlay();
    timelineFrame();
    EXPECT_EQ(quitRequested, 0);
    audioSetVirtualTime(6.5);
    timelineFrame();
    EXPECT_EQ(quitRequested, 1);

    quitRequested = 0;
    timelineLoop = 1;
    timelineFrame();  // back to row 0, and playing on from there
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(musicIsPlaying(musicStream), 1);
    EXPECT_LT(musicRow(musicStream), 1.0);
    audioSetVirtualTime(7.5);
    EXPECT_NEAR(musicRow(musicStream), ROWS_PER_SECOND, 0.01);
    timelineLoop = 0;
    BASS_StreamFree(musicStream);
    musicStream = show;
}

// The whole window, RGBA row by row, read before the swap.
static std::vector<unsigned char> framePixels() {
    std::vector<unsigned char> pixels((size_t)W * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A context that comes back empty (a browser's lost WebGL context, restored) gets again what
// start-up made: the same frame as before, from the same textures, programs and targets.
TEST_F(Timeline, AContextMadeAgainDrawsTheSameFrame) {
    testSetTrack(trackFxnum, 1);
    testSetTrack(trackTextBlend, 1);
    testSetTrack(trackTextAlpha, 0.5f);
    testSetTrack(trackTextBr, 1);
    testSetTrack(trackStrobe, 0.2f);
    testSetTrack(trackGlowBr, 0.3f);
    timelineFrame();
    std::vector<unsigned char> before = framePixels();
    unsigned long sum = 0;
    for (unsigned char c : before) sum += c;
    ASSERT_GT(sum, 0u);

    // A new window, and with it a new context that holds none of start-up's objects.
    appState.replacingWindow = 1;
    platformDestroyWindow(vornWindow());
    appState.replacingWindow = 0;
    ASSERT_TRUE(vornReopenWindow(0, 16, "VORN", 0, 0, vornWindowProc, 0));
    timelineFrame();
    EXPECT_NE(framePixels(), before) << "the new context still had the old one's objects";

    const uint32_t random = vornRandState;
    appRebuildContext();
    EXPECT_EQ(vornRandState, random);  // the show's sequence goes on where it stood
    timelineFrame();
    EXPECT_EQ(framePixels(), before);
}
