// The audio stand-in: exact decoding of the fixture, the audible position on the test device
// (latency, jittered callbacks, pause, seek, end), the silent fallback and the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/audio/bass.h"
#include "platform/platform.h"

namespace {

const char* const fixture = "tests/fixtures/tone.mp3";
// What tools/make_test_mp3.py wrote: 6 s at 44.1 kHz, silent until frame 22050.
constexpr uint64_t fixtureFrames = 6 * 44100;
constexpr uint64_t fixtureOnset = 22050;
constexpr double rate = 44100;

// The audio library on one device with the fixture stream open.
struct Audio {
    HSTREAM stream = 0;
    explicit Audio(AudioDeviceKind kind, double latency = 0) {
        audioSelectDevice(kind);
        audioTestSetLatency(latency);
        audioTestSetTime(0);
        audioSetVirtualTime(0);
        EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        stream = BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN);
        EXPECT_NE(stream, 0u);
    }
    ~Audio() {
        BASS_Free();
        audioSelectDevice(AUDIO_DEVICE_OUTPUT);
    }
    double frames() const { return (double)BASS_ChannelGetPosition(stream, BASS_POS_BYTE) / 4; }
};

const int16_t* fixturePCM(HSTREAM stream) {
    const int16_t* pcm = nullptr;
    QWORD bytes = 0;
    DWORD r = 0;
    EXPECT_TRUE(audioStreamPCM(stream, &pcm, &bytes, &r));
    return pcm;
}

}  // namespace

TEST(AudioDecode, FixtureIsExactAndAlignedAtItsFirstSample) {
    Audio audio(AUDIO_DEVICE_TEST);
    const int16_t* pcm = nullptr;
    QWORD bytes = 0;
    DWORD r = 0;
    ASSERT_TRUE(audioStreamPCM(audio.stream, &pcm, &bytes, &r));
    EXPECT_EQ(r, 44100u);
    // Encoder delay and padding removed: exactly the frames that were encoded.
    EXPECT_EQ(bytes, fixtureFrames * 4);
    // The tone starts where it was written (an undelayed decoder would put it ~1100 frames later).
    uint64_t onset = 0;
    while (onset < bytes / 4 && std::abs(pcm[onset * 2]) < 3000) onset++;
    EXPECT_NEAR((double)onset, (double)fixtureOnset, 40.0);
    // Both channels are there, and they differ (440 Hz left, 660 Hz right).
    int differing = 0;
    for (uint64_t i = fixtureOnset; i < fixtureOnset + 1000; i++) differing += pcm[i * 2] != pcm[i * 2 + 1];
    EXPECT_GT(differing, 900);
}

TEST(AudioDecode, MissingOrUndecodableFileGivesNoStream) {
    audioSelectDevice(AUDIO_DEVICE_TEST);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    char path[] = "/tmp/vorn_not_mp3_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string junk(5000, 'x');
    ASSERT_EQ(write(fd, junk.data(), junk.size()), (ssize_t)junk.size());
    close(fd);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "tests/fixtures/no_such_file.mp3", 0, 0, BASS_STREAM_PRESCAN), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_PRESCAN), 0u);
    unlink(path);
    BASS_Free();
    // And no stream before the library is initialised.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN), 0u);
    EXPECT_FALSE(BASS_Free());
}

TEST(AudioTestDevice, PositionIsWhatIsHeardAfterTheLatency) {
    const double latency = 0.050;
    Audio audio(AUDIO_DEVICE_TEST, latency);
    const int16_t* pcm = fixturePCM(audio.stream);
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_ChannelPlay(audio.stream, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_PLAYING);

    audioTestSetTime(1.0);
    EXPECT_EQ(audio.frames(), 0);  // nothing taken yet
    // The first callback takes the music's first samples, unchanged.
    const int16_t* out = audioTestConsume(1024 * 4);
    EXPECT_EQ(memcmp(out, pcm, 1024 * 4), 0);
    audioTestSetTime(1.0 + latency * 0.5);
    EXPECT_EQ(audio.frames(), 0);  // still inside the latency
    audioTestSetTime(1.0 + latency + 0.010);
    EXPECT_NEAR(audio.frames(), 0.010 * rate, 1.0);
    // Never ahead of what the device has taken (1024 frames so far).
    audioTestSetTime(1.0 + latency + 0.5);
    EXPECT_EQ(audio.frames(), 1024);
}

TEST(AudioTestDevice, JitteredCallbacksNeverRunBackwardsAndStayClose) {
    const double latency = 0.046;
    const int frames = 1024;
    const double period = frames / rate;
    Audio audio(AUDIO_DEVICE_TEST, latency);
    BASS_ChannelPlay(audio.stream, FALSE);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lateness(0.0, 0.004);
    double previous = 0, worst = 0;
    for (int k = 0; k < 200; k++) {
        double nominal = k * period;
        audioTestSetTime(nominal + lateness(random));
        audioTestConsume(frames * 4);
        // Read the clock at several points before the next callback.
        for (int j = 0; j < 4; j++) {
            double t = nominal + period * (0.2 + 0.2 * j);
            audioTestSetTime(t);
            double p = audio.frames();
            ASSERT_GE(p, previous) << "callback " << k;
            previous = p;
            double heard = std::max(0.0, (t - latency) * rate);
            if (k > 10) worst = std::max(worst, std::fabs(p - heard));
        }
    }
    EXPECT_LT(worst / rate, 0.002);  // under 2 ms once a few callbacks have been seen
}

TEST(AudioTestDevice, PauseHoldsThePositionAndResumeContinuesFromIt) {
    Audio audio(AUDIO_DEVICE_TEST, 0.0);
    const int16_t* pcm = fixturePCM(audio.stream);
    BASS_ChannelPlay(audio.stream, FALSE);
    double t = 0;
    for (int k = 0; k < 40; k++, t += 1024 / rate) {
        audioTestSetTime(t);
        audioTestConsume(1024 * 4);
    }
    audioTestSetTime(t);
    ASSERT_TRUE(BASS_ChannelPause(audio.stream));
    double held = audio.frames();
    EXPECT_GT(held, 30000);
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_PAUSED);
    for (int k = 0; k < 20; k++, t += 1024 / rate) {
        audioTestSetTime(t);
        const int16_t* out = audioTestConsume(1024 * 4);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[2047], 0);
        EXPECT_EQ(audio.frames(), held);
    }
    ASSERT_TRUE(BASS_ChannelPlay(audio.stream, FALSE));
    EXPECT_EQ(audio.frames(), held);
    const int16_t* out = audioTestConsume(256 * 4);
    EXPECT_EQ(memcmp(out, pcm + (size_t)held * 2, 256 * 4), 0);
}

TEST(AudioTestDevice, SeeksAreExactAndClampedToTheMusic) {
    Audio audio(AUDIO_DEVICE_TEST, 0.02);
    const int16_t* pcm = fixturePCM(audio.stream);
    const QWORD length = fixtureFrames * 4;
    struct Case {
        const char* what;
        QWORD target;
        QWORD expected;
    } cases[] = {
        {"inside", 123456 * 4, 123456 * 4},
        {"odd byte rounds down to a frame", 1000 * 4 + 3, 1000 * 4},
        {"negative seconds", BASS_ChannelSeconds2Bytes(audio.stream, -2.5), 0},
        {"start", 0, 0},
        {"past the end", length + 4000, length},  // last: the stream has then played to its end
    };
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(audio.stream, -2.5), (QWORD)(-110250LL * 4));
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(audio.stream, BASS_ChannelSeconds2Bytes(audio.stream, -2.5)), -2.5);
    BASS_ChannelPlay(audio.stream, FALSE);
    for (const Case& c : cases) {
        ASSERT_TRUE(BASS_ChannelSetPosition(audio.stream, c.target, BASS_POS_BYTE)) << c.what;
        EXPECT_EQ(BASS_ChannelGetPosition(audio.stream, BASS_POS_BYTE), c.expected) << c.what;
        if (c.expected < length) {
            EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_PLAYING) << c.what;
            const int16_t* out = audioTestConsume(64 * 4);
            EXPECT_EQ(memcmp(out, pcm + c.expected / 2, 64 * 4), 0) << c.what;
        }
    }
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_STOPPED);
    // A seek while paused keeps the stream paused.
    BASS_ChannelPlay(audio.stream, FALSE);
    BASS_ChannelSetPosition(audio.stream, 0, BASS_POS_BYTE);
    ASSERT_TRUE(BASS_ChannelPause(audio.stream));
    BASS_ChannelSetPosition(audio.stream, 5000 * 4, BASS_POS_BYTE);
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelGetPosition(audio.stream, BASS_POS_BYTE), (QWORD)5000 * 4);
    // Unknown handles and modes fail without touching anything.
    EXPECT_FALSE(BASS_ChannelSetPosition(audio.stream + 1, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(audio.stream, 1), (QWORD)-1);
    EXPECT_EQ(BASS_ChannelGetPosition(0, BASS_POS_BYTE), (QWORD)-1);
}

TEST(AudioTestDevice, PlayingToTheEndStopsAtTheLength) {
    Audio audio(AUDIO_DEVICE_TEST, 0.01);
    BASS_ChannelPlay(audio.stream, FALSE);
    BASS_ChannelSetPosition(audio.stream, (fixtureFrames - 3000) * 4, BASS_POS_BYTE);
    double t = 0;
    for (int k = 0; k < 10; k++, t += 1024 / rate) {
        audioTestSetTime(t);
        audioTestConsume(1024 * 4);
    }
    audioTestSetTime(t + 1);
    EXPECT_EQ(BASS_ChannelGetPosition(audio.stream, BASS_POS_BYTE), fixtureFrames * 4);
    EXPECT_EQ(BASS_ChannelIsActive(audio.stream), (DWORD)BASS_ACTIVE_STOPPED);
    // The device goes on with silence.
    const int16_t* out = audioTestConsume(1024 * 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1000], 0);
}

TEST(AudioVirtualDevice, PositionFollowsTheVirtualTimeAcrossSeekAndPause) {
    Audio audio(AUDIO_DEVICE_VIRTUAL);
    audioSetVirtualTime(0);
    BASS_ChannelPlay(audio.stream, FALSE);
    audioSetVirtualTime(1.25);
    EXPECT_EQ(audio.frames(), 1.25 * rate);
    BASS_ChannelSetPosition(audio.stream, 44100 * 4, BASS_POS_BYTE);  // back to 1 s
    audioSetVirtualTime(1.75);
    EXPECT_EQ(audio.frames(), 1.5 * rate);
    BASS_ChannelPause(audio.stream);
    audioSetVirtualTime(3.0);
    EXPECT_EQ(audio.frames(), 1.5 * rate);
    BASS_ChannelPlay(audio.stream, FALSE);
    audioSetVirtualTime(3.5);
    EXPECT_EQ(audio.frames(), 2.0 * rate);
}

// The dummy driver is present everywhere and must never be taken for an output.
TEST(AudioSilentFallback, AMissingAlsaDeviceGivesOurOneLineOnly) {
    // ALSA's library prints its own errors for a card that does not exist; only ours is shown.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:99", 1);
    testing::internal::CaptureStderr();
    {
        Audio audio(AUDIO_DEVICE_OUTPUT);
    }
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(AudioSilentFallback, DefaultDeviceWithoutOutputPlaysInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    Audio audio(AUDIO_DEVICE_OUTPUT);
    std::string warning = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audioDeviceInUse(), AUDIO_DEVICE_SILENT);
    EXPECT_NE(warning.find("VORN warning"), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;

    double start = platformSeconds();
    BASS_ChannelPlay(audio.stream, FALSE);
    platformSleep(300);
    double p = audio.frames() / rate;
    double elapsed = platformSeconds() - start;
    // Coarse agreement with the monotonic clock: not the dummy driver's pace.
    EXPECT_GT(p, elapsed * 0.8);
    EXPECT_LE(p, elapsed + 0.001);
    // And it stands still while paused.
    BASS_ChannelPause(audio.stream);
    double held = audio.frames();
    platformSleep(50);
    EXPECT_EQ(audio.frames(), held);
}

// A prefetched file opens as the same stream as one decoded on the spot; a prefetch of another
// path does not stand in for it, and a prefetched file that cannot be decoded gives no stream.
TEST(AudioPrefetch, OpensTheSameStreamAsDecodingOnTheSpot) {
    audioSelectDevice(AUDIO_DEVICE_TEST);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    HSTREAM plain = BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN);
    ASSERT_NE(plain, 0u);
    audioPrefetchFile(fixture);
    HSTREAM fetched = BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN);
    ASSERT_NE(fetched, 0u);
    const int16_t *a = nullptr, *b = nullptr;
    QWORD bytesA = 0, bytesB = 0;
    DWORD rateA = 0, rateB = 0;
    ASSERT_TRUE(audioStreamPCM(plain, &a, &bytesA, &rateA));
    ASSERT_TRUE(audioStreamPCM(fetched, &b, &bytesB, &rateB));
    ASSERT_EQ(bytesA, bytesB);
    EXPECT_EQ(rateA, rateB);
    EXPECT_NE(a, b);
    EXPECT_EQ(memcmp(a, b, bytesA), 0);

    audioPrefetchFile("tests/fixtures/no_such_file.mp3");
    HSTREAM other = BASS_StreamCreateFile(FALSE, fixture, 0, 0, BASS_STREAM_PRESCAN);
    EXPECT_NE(other, 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "tests/fixtures/no_such_file.mp3", 0, 0, BASS_STREAM_PRESCAN), 0u);
    BASS_Free();
}
