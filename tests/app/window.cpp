// The window, the letterbox rule, the capability checks' token test, the loading bar
// and the main loop, on a real headless GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/extensions.h"
#include "app/lifecycle.h"
#include "app/state.h"
#include "app/window.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "engine/gl.h"
#include "engine/screen.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "tests/support/gl_context.h"

TEST(Letterbox, BandForEachAspect) {
    DisplaySettings s = {};
    struct Case {
        int w, h, aspect;
        Viewport expected;
    } cases[] = {
        {1024, 768, 0, {0, 96, 1024, 576}},
        {1280, 800, 1, {0, 39, 1280, 720}},
        {1920, 1080, 2, {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        vornSetAspect(&s, c.aspect);
        Viewport v = vornLetterbox(c.w, c.h, s.aspectScale);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
    }
    vornSetAspect(&s, 1);
    EXPECT_GT(s.aspectScale, 0.9f);  // the float nearest 0.9 lies above it
}

TEST(Window, FinalContextHasAlphaAndDepth) {
    testInitGL();
    GLint alpha = 0, depth = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_GE(alpha, 8);
    EXPECT_GE(depth, 16);
    EXPECT_NE(vornWindow(), nullptr);
}

TEST(Extensions, WholeTokensOnly) {
    testInitGL();
    EXPECT_TRUE(vornHasExtension("GL_ARB_multitexture"));
    EXPECT_FALSE(vornHasExtension("GL_ARB_multi"));
    EXPECT_FALSE(vornHasExtension("ARB_multitexture"));
    EXPECT_FALSE(vornHasExtension(""));
    EXPECT_FALSE(vornHasExtension(nullptr));
}

TEST(LoadingBar, DrawsStepsOverFiftyEighthsOfTheBand) {
    testInitGL(160, 90);
    // Keep the back buffer for reading: the swap is what presents it.
    int savedSteps = appState.loadingSteps;
    appState.loadingDone = 0;
    appState.loadingSteps = 29;  // r = 0: the bar covers the left half
    vornLoadingStep();
    EXPECT_EQ(appState.loadingSteps, 30);
    glReadBuffer(GL_FRONT);
    Pixel left = testReadPixel(40, 45), right = testReadPixel(120, 45), above = testReadPixel(40, 60);
    glReadBuffer(GL_BACK);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(right.r, 0);
    EXPECT_EQ(above.r, 0);

    appState.loadingDone = 1;  // after start-up a step neither draws nor counts
    vornLoadingStep();
    EXPECT_EQ(appState.loadingSteps, 30);
    appState.loadingSteps = savedSteps;
}

static int frames = 0;
static uint32_t lParamAtFirstFrame = 0;
static void countFrame() {
    if (frames++ == 0) lParamAtFirstFrame = lastMessage.lParam;
    if (frames == 2) platformPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(LoadingBar, QuitRequestDuringLoadingEndsTheRunAtOnce) {
    testInitGL(160, 90);
    appState.loadingDone = 0;
    appState.interruptStatus = 130;
    EXPECT_EXIT(
        {
            platformPostQuitMessage(0);
            vornLoadingStep();
            fprintf(stderr, "loading went on\n");
            exit(0);
        },
        testing::ExitedWithCode(130), "interrupted while loading");
    appState.interruptStatus = 0;
    appState.loadingDone = 1;
}

TEST(MainLoop, MessagesGoBeforeFramesAndEscapeEndsTheRun) {
    testInitGL();
    frames = 0;
    for (uint32_t i = 1; i <= 5; i++) platformPostMessage(WM_MOUSEMOVE, 0, i);
    appMainLoop(countFrame);
    EXPECT_EQ(lParamAtFirstFrame, 5u);  // every queued message reached the window first
    EXPECT_EQ(frames, 2);               // Escape came after the second frame and ended the loop
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(lastMessage.message, (uint32_t)WM_KEYDOWN);
}

TEST(MainLoop, QuitMessageIsCountedBeforeAnyFrame) {
    testInitGL();
    frames = 0;
    platformPostMessage(WM_QUIT, 0, 0);
    appMainLoop(countFrame);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(frames, 0);
}

TEST(MainLoop, ClosingTheWindowPostsQuitThroughDestroy) {
    testInitGL();
    frames = 0;
    platformPostMessage(WM_CLOSE, 0, 0);
    appMainLoop(countFrame);
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(vornWindow(), nullptr);                      // the window is gone
    EXPECT_EQ(lastMessage.message, (uint32_t)WM_DESTROY);  // WM_QUIT never reaches the procedure
}

static std::vector<double> rowsAtFrames;
static std::vector<int> playingAtFrames;
static void recordMusicFrame() {
    rowsAtFrames.push_back(musicRow(musicStream));
    playingAtFrames.push_back(musicIsPlaying(musicStream));
    if (rowsAtFrames.size() == 1) {
        platformPostMessage(WM_KEYDOWN, VK_SPACE, 0);
        platformPostMessage(WM_KEYDOWN, VK_UP, 0);
    } else {
        platformPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
}

// The transport keys act on each message as it is dispatched, each from the row the one
// before it left, and all before the next frame is drawn.
TEST(MainLoop, TransportKeysActAfterEachMessageBeforeTheNextFrame) {
    testInitGL();
    audioSelectDevice(AUDIO_DEVICE_TEST);  // the position moves only when the test consumes
    audioTestSetTime(0);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    musicStream = BASS_StreamCreateFile(FALSE, "tests/fixtures/tone.mp3", 0, 0, BASS_STREAM_PRESCAN);
    ASSERT_NE(musicStream, 0u);
    musicPlay();
    musicSeek(musicStream, 50);
    quitRequested = 0;
    platformPostMessage(WM_KEYDOWN, VK_NEXT, 0);  // 66
    platformPostMessage(WM_KEYDOWN, VK_NEXT, 0);  // 82
    platformPostMessage(WM_KEYUP, VK_NEXT, 0);    // nothing
    platformPostMessage(WM_KEYDOWN, VK_DOWN, 0);  // 83
    appMainLoop(recordMusicFrame);
    ASSERT_EQ(rowsAtFrames.size(), 2u);
    EXPECT_EQ((int)floor(rowsAtFrames[0]), 83);
    EXPECT_EQ(playingAtFrames[0], 1);
    EXPECT_EQ((int)floor(rowsAtFrames[1]), 82);  // Space paused, then Up stepped back one row
    EXPECT_EQ(playingAtFrames[1], 0);
    EXPECT_EQ(quitRequested, 1);
    musicFree();
    audioSelectDevice(AUDIO_DEVICE_OUTPUT);
}
