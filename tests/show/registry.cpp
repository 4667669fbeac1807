// The show's track registry: the 54 tracks in registration order with one handle each,
// loaded from one base; missing files read 0; musicStart opens, registers, then plays.
#include "show/registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <vector>
#include <string>

#include "platform/audio/bass.h"
#include "show/music.h"
#include "sync/track.h"
#include "tests/support/gl_context.h"

namespace {
// Each registration makes a new device; the earlier ones stay reachable, as in a show
// that registers once and keeps its device for good.
std::vector<SyncDevice*>* earlierDevices = new std::vector<SyncDevice*>;
void keepDevice() {
    if (syncDevice) earlierDevices->push_back(syncDevice);
}
}  // namespace

TEST(Registry, HoldsTheTracksInRegistrationOrderWithOneHandleEach) {
    ReportCapture capture;
    keepDevice();
    registerTracks("data/sync");
    ASSERT_NE(syncDevice, nullptr);
    EXPECT_STREQ(syncDevice->base, "data/sync");
    ASSERT_EQ(syncDevice->numTracks, SYNC_TRACK_COUNT);
    std::set<std::string> names;
    std::set<SyncTrack*> handles;
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        SyncTrack* t = *syncTrackHandle(i);
        EXPECT_EQ(syncDevice->tracks[i], t) << i;
        EXPECT_STREQ(t->name, syncTrackNames[i]) << i;
        EXPECT_GT(t->numKeys, 0) << syncTrackNames[i] << ": no keys in data/";
        names.insert(t->name);
        handles.insert(t);
    }
    EXPECT_EQ(names.size(), (size_t)SYNC_TRACK_COUNT);
    EXPECT_EQ(handles.size(), (size_t)SYNC_TRACK_COUNT);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();

    // The named handles point at the tracks of their names, at the registry's positions.
    struct {
        SyncTrack* handle;
        int index;
        const char* name;
    } spots[] = {
        {trackFxnum, 0, "fxnum"},           {trackCamRot, 1, "cam.rot"},
        {trackCamTilt, 5, "cam.tilt"},      {trackStrobe, 6, "strobe"},
        {trackTgtZ, 9, "tgt.z"},            {trackOmorfDistort, 10, "omorf distort"},
        {trackOmorfAccuracy, 14, "omorf accuracy"},
        {trackGrtzFade[0], 15, "grtz fade0"}, {trackGrtzFogi[0], 16, "grtz fogi0"},
        {trackGrtzDist[0], 17, "grtz dist0"}, {trackGrtzFade[3], 24, "grtz fade3"},
        {trackGrtzDist[6], 35, "grtz dist6"}, {trackPdeformPow, 36, "pdeform pow"},
        {trackPdeformRet, 37, "pdeform ret"}, {trackPdeformFrq, 38, "pdeform frq"},
        {trackWormFogdist, 39, "worm fogdist"}, {trackWormRadius, 43, "worm radius"},
        {trackPostChroma, 44, "post chroma"}, {trackPostContr, 48, "post contr"},
        {trackTextAlpha, 49, "text alpha"}, {trackTextBr, 51, "text br"},
        {trackEffectBr, 52, "effect br"},   {trackGlowBr, 53, "glow br"},
    };
    for (auto s : spots) {
        EXPECT_EQ(s.handle, syncDevice->tracks[s.index]) << s.name;
        EXPECT_STREQ(s.handle->name, s.name);
    }
    EXPECT_EQ(syncTrackValue(trackFxnum, 0.001), 1.0f);
}

TEST(Registry, WithoutTrackFilesEveryTrackReadsZeroSilently) {
    ReportCapture capture;
    keepDevice();
    registerTracks("tests/fixtures/no-such-directory/sync");
    ASSERT_EQ(syncDevice->numTracks, SYNC_TRACK_COUNT);
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        SyncTrack* t = *syncTrackHandle(i);
        EXPECT_EQ(t->numKeys, 0);
        EXPECT_EQ(syncTrackValue(t, 0.0), 0.0f);
        EXPECT_EQ(syncTrackValue(t, 3000.5), 0.0f);
    }
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

// On the test audio device: the music opens (or reports that it cannot), the tracks load
// from data/sync, and playback starts.
TEST(Registry, MusicStartOpensRegistersAndPlays) {
    ReportCapture capture;
    audioSelectDevice(AUDIO_DEVICE_TEST);
    audioTestSetTime(0);
    keepDevice();
    musicStart();
    ASSERT_NE(syncDevice, nullptr);
    EXPECT_STREQ(syncDevice->base, "data/sync");
    EXPECT_EQ(syncDevice->numTracks, SYNC_TRACK_COUNT);
    EXPECT_EQ(syncTrackValue(trackFxnum, 70 * 64.0), 7.0f);
    if (access("data/pormek_-_tiva_lune.mp3", R_OK) == 0) {
        EXPECT_TRUE(capture.reports.empty()) << capture.last();
        EXPECT_EQ(musicIsPlaying(musicStream), 1);
        EXPECT_NEAR(musicRow(musicStream), ROW_BIAS, 1e-9);
    } else {
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.last(), "error opening tune");
    }
    musicFree();
    audioSelectDevice(AUDIO_DEVICE_OUTPUT);
}
