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

    // Every handle of the list, in the list's order: each must hold the track of its name at
    // the position of that name.
#define NAMED_TRACK(handle, name) {&handle, name},
#define NAMED_EACH(array, i, name) {&array[i], name},
    const struct {
        SyncTrack** handle;
        const char* name;
    } named[] = {VORN_SYNC_TRACKS(NAMED_TRACK, NAMED_EACH)};
#undef NAMED_TRACK
#undef NAMED_EACH
    ASSERT_EQ(sizeof named / sizeof named[0], (size_t)SYNC_TRACK_COUNT);
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        EXPECT_STREQ(syncTrackNames[i], named[i].name) << i;
        EXPECT_EQ(syncTrackHandle(i), named[i].handle) << named[i].name;
        EXPECT_EQ(*named[i].handle, syncDevice->tracks[i]) << named[i].name;
        EXPECT_STREQ((*named[i].handle)->name, named[i].name);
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
    if (access(musicFile, R_OK) == 0) {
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
