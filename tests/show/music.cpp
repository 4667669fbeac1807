// The music clock on the test device: rows from the audible position, the seek bias,
// pause, the transport-key table, and the fatal reports of opening.
#include "show/music.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/run.h"
#include "platform/audio/bass.h"
#include "tests/support/gl_context.h"

namespace {

// 6 s of music at 44.1 kHz: 139.2 rows.
const char* const fixture = "tests/fixtures/tone.mp3";
constexpr double fixtureRows = 6 * ROWS_PER_SECOND;

// The music clock with the fixture as its stream, playing on the test device.
struct MusicOnTestDevice : testing::Test {
    double now = 0;
    void SetUp() override {
        audioSelectDevice(AUDIO_DEVICE_TEST);
        audioTestSetLatency(0.03);
        audioTestSetTime(now);
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        musicStream = BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN);
        ASSERT_NE(musicStream, 0u);
        musicPlay();
    }
    void TearDown() override {
        musicFree();
        audioSelectDevice(AUDIO_DEVICE_OUTPUT);
        lastMessage = {};
    }
    // Device callbacks of 1024 frames for `seconds`.
    void play(double seconds) {
        for (double end = now + seconds; now < end; now += 1024 / 44100.0) {
            audioTestSetTime(now);
            audioTestConsume(1024 * 4);
        }
        audioTestSetTime(now);
    }
    void setRow(double row) {
        QWORD bytes = BASS_ChannelSeconds2Bytes(musicStream, row / ROWS_PER_SECOND);
        BASS_ChannelSetPosition(musicStream, bytes, BASS_POS_BYTE);
    }
    void key(uint32_t message, uint32_t code) {
        lastMessage = {message, code, 0};
        transportKeys();
    }
};

}  // namespace

TEST_F(MusicOnTestDevice, RowsStartAtTheBiasAndFollowTheAudiblePosition) {
    EXPECT_EQ(musicIsPlaying(musicStream), 1);
    EXPECT_DOUBLE_EQ(musicRow(musicStream), ROW_BIAS);
    play(1.0);
    // About a second of callbacks, of which the last 30 ms are not heard yet.
    EXPECT_NEAR(musicRow(musicStream), (now - 0.03) * ROWS_PER_SECOND + ROW_BIAS, 0.01);
}

TEST_F(MusicOnTestDevice, FlooredRowRightAfterASeekIsTheTargetRow) {
    int below = 0;
    for (int r = 0; r < (int)fixtureRows; r++) {
        musicSeek(musicStream, r);
        double row = musicRow(musicStream);
        EXPECT_EQ((int)floor(row), r) << row;
        below += row - ROW_BIAS < r;  // the seek lands a fraction of a frame before the row
    }
    // Without the bias these rows would floor to r - 1.
    EXPECT_GT(below, 0);
}

TEST_F(MusicOnTestDevice, SpacePausesAndResumesAndThePausedRowStandsStill) {
    play(0.5);
    key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(musicIsPlaying(musicStream), 0);
    double held = musicRow(musicStream);
    play(0.5);
    EXPECT_EQ(musicRow(musicStream), held);
    key(WM_KEYUP, VK_SPACE);  // the key coming up changes nothing
    EXPECT_EQ(musicIsPlaying(musicStream), 0);
    key(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(musicIsPlaying(musicStream), 1);
    EXPECT_EQ(musicRow(musicStream), held);
    double resumed = now;
    play(0.5);
    EXPECT_NEAR(musicRow(musicStream), held + (now - resumed - 0.03) * ROWS_PER_SECOND, 0.01);
}

TEST_F(MusicOnTestDevice, TransportKeyTableInBothStates) {
    struct Case {
        uint32_t message, code;
        double from;
        int expected;
    } cases[] = {
        {WM_KEYDOWN, VK_NEXT, 100.7, 116},
        {WM_KEYDOWN, VK_PRIOR, 100.7, 84},
        {WM_KEYDOWN, VK_UP, 100.7, 99},
        {WM_KEYDOWN, VK_DOWN, 100.7, 101},
        {WM_KEYDOWN, VK_DOWN, 100.0, 101},
        {WM_KEYDOWN, VK_ESCAPE, 100.7, 100},
        {WM_KEYDOWN, 'A', 100.7, 100},
        {WM_KEYUP, VK_NEXT, 100.7, 100},
        {WM_KEYUP, VK_UP, 100.7, 100},
        {WM_MOUSEMOVE, VK_NEXT, 100.7, 100},
    };
    for (int paused = 0; paused < 2; paused++) {
        musicPause(musicStream, paused);
        for (const Case& c : cases) {
            setRow(c.from);
            key(c.message, c.code);
            EXPECT_EQ((int)floor(musicRow(musicStream)), c.expected)
                << "message " << c.message << " key " << c.code << " paused " << paused;
            EXPECT_EQ(musicIsPlaying(musicStream), 1 - paused);
        }
    }
}

TEST_F(MusicOnTestDevice, SeeksOutsideTheMusicAreClamped) {
    setRow(5.3);
    key(WM_KEYDOWN, VK_PRIOR);  // row -11
    EXPECT_DOUBLE_EQ(musicRow(musicStream), ROW_BIAS);
    musicSeek(musicStream, INT_MIN + 1);
    EXPECT_DOUBLE_EQ(musicRow(musicStream), ROW_BIAS);
    setRow(130.2);
    key(WM_KEYDOWN, VK_NEXT);  // row 146, past the end
    EXPECT_NEAR(musicRow(musicStream), fixtureRows + ROW_BIAS, 1e-9);
    EXPECT_EQ(musicIsPlaying(musicStream), 0);  // played to its end
}

// After a seek the stream plays if it was playing or had played to its end; pause stays pause.
TEST_F(MusicOnTestDevice, SeeksFromTheEndPlayAgainAndPauseStaysPause) {
    auto toEnd = [&] {
        setRow(fixtureRows - 2);
        play(0.5);
        ASSERT_EQ(musicHasEnded(musicStream), 1);
        ASSERT_EQ(musicIsPlaying(musicStream), 0);
    };
    struct Case {
        const char* name;
        uint32_t code;
        int pauseFirst;
        int from;      // row before the key (-1: played to the end)
        int expected;  // floored row after it
        int playing;
    } cases[] = {
        {"Page Up at the end", VK_PRIOR, 0, -1, (int)fixtureRows - 16, 1},
        {"Up at the end", VK_UP, 0, -1, (int)fixtureRows - 1, 1},
        {"Page Up while playing", VK_PRIOR, 0, 100, 84, 1},
        {"Page Up while paused", VK_PRIOR, 1, 100, 84, 0},
        {"Page Down past the end while paused", VK_NEXT, 1, 130, (int)fixtureRows, 0},
    };
    for (const Case& c : cases) {
        musicPause(musicStream, 0);
        if (c.from < 0) toEnd();
        else setRow(c.from + 0.5);
        if (c.pauseFirst) musicPause(musicStream, 1);
        key(WM_KEYDOWN, c.code);
        EXPECT_EQ((int)floor(musicRow(musicStream)), c.expected) << c.name;
        EXPECT_EQ(musicIsPlaying(musicStream), c.playing) << c.name;
        if (c.playing) {  // and the music moves on from there
            double row = musicRow(musicStream);
            play(0.1);
            EXPECT_GT(musicRow(musicStream), row) << c.name;
        }
    }
    // Page Down held past the end, then back: playing again.
    musicPause(musicStream, 0);
    setRow(130.5);
    key(WM_KEYDOWN, VK_NEXT);
    key(WM_KEYDOWN, VK_NEXT);
    EXPECT_EQ(musicHasEnded(musicStream), 1);
    key(WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(musicIsPlaying(musicStream), 1);
    // The loop's seek to row 0 from the end.
    toEnd();
    musicSeek(musicStream, 0);
    EXPECT_EQ(musicIsPlaying(musicStream), 1);
    EXPECT_DOUBLE_EQ(musicRow(musicStream), ROW_BIAS);
}

TEST(MusicOpen, FailuresNameTheFileAndTheReason) {
    audioSelectDevice(AUDIO_DEVICE_TEST);
    char dir[] = "/tmp/vorn_tune_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string base = dir;
    FILE* f = fopen((base + "/empty.mp3").c_str(), "wb");
    fclose(f);
    f = fopen((base + "/text.mp3").c_str(), "wb");
    fputs("this is not an mp3\n", f);
    fclose(f);
    mkdir((base + "/folder.mp3").c_str(), 0700);
    struct Case {
        std::string path, reason;
    } cases[] = {
        {base + "/missing.mp3", "missing"},
        {base + "/empty.mp3", "empty"},
        {base + "/text.mp3", "not an MP3 file the decoder can read"},
        {base + "/folder.mp3", "a folder"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        musicOpenFile(c.path.c_str());
        ASSERT_EQ(capture.reports.size(), 1u) << c.path;
        EXPECT_EQ(capture.last(), "error opening tune: " + c.path + " (" + c.reason + ")");
        EXPECT_EQ(musicStream, 0u);
        musicFree();
    }
    // Music shorter than the show opens with a warning saying so.
    {
        ReportCapture capture;
        musicOpenFile(fixture);
        ASSERT_NE(musicStream, 0u);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].icon, PLATFORM_ICON_WARNING);
        EXPECT_NE(capture.last().find("shorter than the show"), std::string::npos) << capture.last();
        EXPECT_NE(capture.last().find("6.0 s"), std::string::npos) << capture.last();
        musicFree();
    }
    // The show's own music is long enough: no warning.
    {
        ReportCapture capture;
        musicOpen();
        EXPECT_NE(musicStream, 0u);
        EXPECT_TRUE(capture.reports.empty()) << capture.last();
        musicFree();
    }
    rmdir((base + "/folder.mp3").c_str());
    unlink((base + "/empty.mp3").c_str());
    unlink((base + "/text.mp3").c_str());
    rmdir(dir);
    audioSelectDevice(AUDIO_DEVICE_OUTPUT);
}

TEST(MusicOpen, FailuresAreFatalReports) {
    audioSelectDevice(AUDIO_DEVICE_TEST);
    {
        // Opening from a directory without the music file.
        char dir[] = "/tmp/vorn_music_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        ReportCapture capture;
        musicOpen();
        EXPECT_TRUE(capture.contains("error opening tune: data/pormek_-_tiva_lune.mp3 (missing)")) << capture.last();
        EXPECT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(musicStream, 0u);
        // The clock goes on without a stream and nothing breaks.
        musicPlay();
        lastMessage = {WM_KEYDOWN, VK_NEXT, 0};
        transportKeys();
        EXPECT_EQ(musicIsPlaying(musicStream), 0);
        musicFree();
        ASSERT_EQ(chdir(cwd), 0);
        rmdir(dir);
    }
    {
        // The library is already taken.
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        ReportCapture capture;
        musicOpen();
        EXPECT_TRUE(capture.contains("failed to init bass")) << capture.last();
        musicFree();
    }
    audioSelectDevice(AUDIO_DEVICE_OUTPUT);
    lastMessage = {};
}
