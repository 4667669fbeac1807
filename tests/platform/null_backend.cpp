// The portable code linked against the null backend alone (this program links no other):
// the contract's shared parts behave the same on it, and the program entry runs and fails
// cleanly where there is no window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/report.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"

namespace {
std::vector<std::string> boxes;
void keepBox(const char* text, const char*, PlatformIcon) { boxes.push_back(text); }
}  // namespace

TEST(NullBackend, SharedPartsOfTheContract) {
    platformRenderOffscreen(320, 180);
    ASSERT_TRUE(platformInit());
    EXPECT_TRUE(platformIsHeadless());
    PlatformDisplayMode mode;
    ASSERT_TRUE(platformGetDisplayMode(0, &mode));
    EXPECT_EQ(mode.width, 320);
    EXPECT_EQ(mode.height, 180);
    EXPECT_EQ(mode.bitsPerPixel, 32);

    platformSetVirtualClock(1, 12.5);
    EXPECT_EQ(platformMilliseconds(), 12500u);
    platformSetVirtualClock(0, 0);

    platformSetMessageBoxHook(keepBox);
    vornWarningf("warned %d", 7);
    platformSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "warned 7");

    platformPostMessage(WM_KEYDOWN, VK_SPACE, 0);
    PlatformMessage msg;
    ASSERT_TRUE(platformPeekMessage(&msg));
    EXPECT_EQ(msg.wParam, (uint32_t)VK_SPACE);
    EXPECT_FALSE(platformPeekMessage(&msg));
}

TEST(NullBackend, MusicFallsBackToTheSilentDevice) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(audioDeviceInUse(), AUDIO_DEVICE_SILENT);
    HSTREAM stream = BASS_StreamCreateFile(FALSE, "tests/fixtures/tone.mp3", 0, 0, BASS_STREAM_PRESCAN);
    EXPECT_NE(stream, 0u);
    BASS_Free();
}

TEST(NullBackend, ProgramEntryRunsAndStopsWithoutAWindowSystem) {
    const char* help[] = {"vorn", "--help"};
    EXPECT_EQ(vornMain(2, help), 0);
    const char* bad[] = {"vorn", "--no-such-option"};
    EXPECT_EQ(vornMain(2, bad), 2);
    // No display: only a capture may run, and its window cannot open, a fatal report that
    // ends the capture with status 1.
    const char* run[] = {"vorn", "--windowed"};
    EXPECT_EQ(vornMain(2, run), 2);
    std::string frames = testing::TempDir() + "vorn-null-frames";
    const char* capture[] = {"vorn", "--frames", frames.c_str()};
    EXPECT_EXIT(vornMain(3, capture), testing::ExitedWithCode(1), "Error occured while creating a window!");
}
