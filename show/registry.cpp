/*
 * Defines the track handles and a table of their addresses from one macro list, so position i
 * means the same track in the table and in syncTrackNames. registerTracks must run first, as it
 * fills the handles through that table; registryReplaceKeys then swaps new keys into the records
 * they point to.
 */
#include "show/registry.h"

#include <cstdlib>

#include "base/report.h"

SyncDevice* syncDevice = nullptr;

#define VORN_DEFINE_TRACK(handle, name) SyncTrack* handle = nullptr;
// Each greeting array is defined once, at its element 0.
#define VORN_DEFINE_EACH(array, i, name) VORN_DEFINE_ARRAY_##i(array)
#define VORN_DEFINE_ARRAY_0(array) SyncTrack* array[GREETING_COUNT] = {};
#define VORN_DEFINE_ARRAY_1(array)
#define VORN_DEFINE_ARRAY_2(array)
#define VORN_DEFINE_ARRAY_3(array)
#define VORN_DEFINE_ARRAY_4(array)
#define VORN_DEFINE_ARRAY_5(array)
#define VORN_DEFINE_ARRAY_6(array)
VORN_SYNC_TRACKS(VORN_DEFINE_TRACK, VORN_DEFINE_EACH)
static_assert(GREETING_COUNT == 7, "one VORN_DEFINE_ARRAY_i per greeting");

// Handle variables in the order of syncTrackNames.
#define VORN_TRACK_HANDLE(handle, name) &handle,
#define VORN_EACH_HANDLE(array, i, name) &array[i],
static SyncTrack** const handles[SYNC_TRACK_COUNT] = {VORN_SYNC_TRACKS(VORN_TRACK_HANDLE, VORN_EACH_HANDLE)};

SyncTrack** syncTrackHandle(int i) { return handles[i]; }

int registryReplaceKeys(const std::vector<TextTrack>& tracks, std::string* problem) {
    const TextTrack* found[SYNC_TRACK_COUNT] = {};
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        // The scan does not stop at a match, so of two tracks with the same name the later one
        // wins.
        for (const TextTrack& t : tracks)
            if (t.name == syncTrackNames[i]) found[i] = &t;
        if (!found[i]) {
            *problem = std::string("track \"") + syncTrackNames[i] + "\" is missing";
            return 0;
        }
    }
    // The copies are made first, so that running out of memory changes nothing.
    std::vector<SyncTrack> fresh(SYNC_TRACK_COUNT, SyncTrack{nullptr, nullptr, 0});
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        const std::vector<TrackKey>& keys = found[i]->keys;
        if (syncReplaceKeys(&fresh[i], keys.data(), (int32_t)keys.size()) != 0) {
            // Entries not reached yet still hold null keys, which free ignores.
            for (SyncTrack& t : fresh) free(t.keys);
            *problem = "out of memory";
            return 0;
        }
    }
    // No step from here on can fail. Each live record frees its old keys and takes over the fresh
    // array, so pointers into the old keys are dead afterwards.
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) {
        SyncTrack* t = *handles[i];
        free(t->keys);
        t->keys = fresh[i].keys;
        t->numKeys = fresh[i].numKeys;
    }
    return 1;
}

void registerTracks(const char* base) {
    syncDevice = syncCreateDevice(base);
    if (!syncDevice) {
        vornFatal("error initializing rocket");
        // Only under the developer override: go on with tracks that read 0 everywhere.
        static char emptyName[] = "";
        // Static because the handles still point at it after the return; all of them share this
        // one record.
        static SyncTrack empty = {emptyName, nullptr, 0};
        for (SyncTrack** h : handles) *h = &empty;
        return;
    }
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) *handles[i] = syncGetTrack(syncDevice, syncTrackNames[i]);
}
