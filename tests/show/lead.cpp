// The picture on the beat, on a scripted clock (the virtual audio device): frames of a given
// cost draw the row the music has at their swap, a jump in cost at an effect change costs at
// most what drawing the clock's row costs, and paused, seeking and the end row are as the
// clock has them.
#include "show/lead.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/constants.h"
#include "platform/audio/bass.h"
#include "show/music.h"

namespace {

struct LeadOnVirtualClock : testing::Test {
    double now = 10;  // seconds on the music's clock
    FrameLead lead{};
    void SetUp() override {
        audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
        audioSetVirtualTime(now);
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        musicStream = BASS_StreamCreateFile(FALSE, "data/pormek_-_tiva_lune.mp3", 0, 0, BASS_STREAM_PRESCAN);
        ASSERT_NE(musicStream, 0u);
        musicPlay();
    }
    void TearDown() override {
        musicEndFrame();
        musicFree();
        audioSelectDevice(AUDIO_DEVICE_OUTPUT);
    }
    // One frame of the effect that takes `cost` seconds from its start to its swap: the row it
    // draws (predicted, or the clock's when `predict` is 0) less the music's row at the swap.
    double frame(int effect, double cost, int predict = 1) {
        musicBeginFrame(musicStream, predict ? frameLeadPredict(&lead, effect) : 0);
        double drawn = musicRow(musicStream);
        now += cost;
        audioSetVirtualTime(now);
        musicEndFrame();
        frameLeadRecord(&lead, effect, cost);
        return drawn - musicRow(musicStream);
    }
};

}  // namespace

TEST_F(LeadOnVirtualClock, AFrameDrawsTheRowOfItsSwapOnceAFewHavePassed) {
    for (double cost : {0.010, 0.040, 0.120, 0.300}) {
        lead = FrameLead{};
        const double rows = cost * ROWS_PER_SECOND;
        EXPECT_NEAR(frame(1, cost), -rows, 1e-3) << "the first frame knows nothing better than the clock";
        for (int i = 1; i < 10; i++) {
            double error = frame(1, cost * (i % 2 ? 1.1 : 0.9));  // frames that vary by 10%
            if (i >= 3) {
                EXPECT_LE(std::fabs(error), rows / 4) << cost << " s, frame " << i;
            }
        }
    }
}

TEST_F(LeadOnVirtualClock, AJumpInCostAtAnEffectChangeIsNoWorseThanTheClock) {
    for (int i = 0; i < 8; i++) frame(1, 0.040);
    const double cost = 0.300, rows = cost * ROWS_PER_SECOND;
    double first = frame(2, cost);
    EXPECT_LE(std::fabs(first), rows);  // the clock's row would be `rows` behind
    EXPECT_LT(first, 0) << "the cheaper effect's lead is all it has";
    for (int i = 0; i < 3; i++) frame(2, cost);
    EXPECT_LE(std::fabs(frame(2, cost)), rows / 4);
    // Back to the cheap effect: its own cost, not the dear one's just before.
    EXPECT_LE(std::fabs(frame(1, 0.040)), 0.040 * ROWS_PER_SECOND / 4);
}

TEST_F(LeadOnVirtualClock, PausedSeekingAndTheEndAreTheClocksRows) {
    for (int i = 0; i < 5; i++) frame(1, 0.2);
    // Paused: the row paused at, whatever the frames cost.
    musicPause(musicStream, 1);
    double paused = musicClockRow(musicStream);
    musicBeginFrame(musicStream, frameLeadPredict(&lead, 1));
    EXPECT_EQ(musicRow(musicStream), paused);
    musicEndFrame();
    // A seek in a frame: what follows reads the row sent to.
    musicPause(musicStream, 0);
    musicBeginFrame(musicStream, 0.2);
    musicSeek(musicStream, 1000);
    EXPECT_EQ(std::floor(musicRow(musicStream)), 1000);
    musicEndFrame();
    // Near the end the drawn row stays before it until the clock itself gets there.
    musicSeek(musicStream, SHOW_END_ROW - 1);
    musicBeginFrame(musicStream, 0.5);
    EXPECT_LT(musicRow(musicStream), SHOW_END_ROW);
    EXPECT_GT(musicRow(musicStream), SHOW_END_ROW - 0.01);
    musicEndFrame();
    // Without a prediction, the clock's row.
    double error = frame(1, 0.2, 0);
    EXPECT_NEAR(error, -0.2 * ROWS_PER_SECOND, 1e-3);
}

TEST(FrameLead, IsTheMedianOfTheEffectsLastFramesAndBounded) {
    FrameLead lead{};
    EXPECT_EQ(frameLeadPredict(&lead, 3), 0.0);
    for (double cost : {0.1, 0.1, 0.9, 0.1, 0.1}) frameLeadRecord(&lead, 3, cost);
    EXPECT_NEAR(frameLeadPredict(&lead, 3), 0.1, 1e-6);   // one slow frame does not throw it
    EXPECT_NEAR(frameLeadPredict(&lead, 5), 0.1, 1e-6);   // an effect not seen yet: the last frame's
    for (int i = 0; i < 5; i++) frameLeadRecord(&lead, 4, 2.0);
    EXPECT_EQ(frameLeadPredict(&lead, 4), FrameLead::MAX_MS / 1000.0);
    EXPECT_NEAR(frameLeadPredict(&lead, 42), frameLeadPredict(&lead, 0), 1e-9);  // out of range: "no effect"
}
