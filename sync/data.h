// The sync track store: a device holding the named tracks of one base path, and the
// binary track file (little-endian key count, then 9 bytes per key: row, value, type).
// Tracks are read once by name and never change; a missing file is an empty track.
#pragma once
#include <cstddef>
#include <cstdint>

// How a key goes on to the next one.
enum class KeyType : int32_t { Step = 0, Linear = 1, Smoothstep = 2, Quadratic = 3 };

struct TrackKey {
    int32_t row;
    float value;
    KeyType type;
};

struct SyncTrack {
    char* name;        // owned copy; exact and case-sensitive, may hold spaces and dots
    TrackKey* keys;    // numKeys keys in strictly ascending row order
    int32_t numKeys;
};

struct SyncDevice {
    char* base;           // owned copy of the file prefix, e.g. "data/sync"
    SyncTrack** tracks;   // in order of creation; the tracks themselves never move
    int32_t numTracks;
};

enum {
    SYNC_PATH_SIZE = 260,     // the path buffer of syncTrackPath, terminator included
    SYNC_KEY_BYTES = 9,       // one key in a track file
    SYNC_FAULT_SIZE = 160,    // room for the description of a malformed file
};

// A new device with no tracks, or null when memory runs out.
SyncDevice* syncCreateDevice(const char* base);

// The track of that name; made and loaded from its file at the first request.
SyncTrack* syncGetTrack(SyncDevice* d, const char* name);

// Index of the track of that name in d->tracks, or -1.
int sync_find_track(SyncDevice* d, const char* name);

// Appends an empty track and returns its index (numTracks - 1). The name must be new:
// a second track of one name is a programming error and stops the process.
int syncCreateTrack(SyncDevice* d, const char* name);

// base + "_" + name + ".track" in one static buffer that each call overwrites.
// Null when the path would not fit in SYNC_PATH_SIZE - 1 characters.
const char* syncTrackPath(const char* base, const char* name);

// Reads a track file into an empty track. Returns 0 when it was read, 1 when it could not
// be opened (the track is left as it is), 2 when it was malformed: that is reported as a
// warning naming the file and the fault, and the track stays empty.
int syncLoadTrack(SyncTrack* t, const char* path);

// Gives a track a copy of count keys (strictly ascending rows) in place of its own, which
// are freed; the record stays where it is. Returns 0, or -1 when memory runs out (the track
// keeps its keys).
int syncReplaceKeys(SyncTrack* t, const TrackKey* keys, int32_t count);

// Checks a key count against the size of the whole file in bytes. Returns 0 when the file
// holds that many keys, else -1 with the fault described in fault (SYNC_FAULT_SIZE bytes).
int syncCheckKeyCount(int32_t count, long long fileSize, char* fault);

// Decodes count packed keys (count * SYNC_KEY_BYTES bytes) into keys. Returns 0, or -1 with
// the fault described when a type is outside 0..3 or the rows do not strictly ascend.
int syncDecodeKeys(const unsigned char* bytes, int32_t count, TrackKey* keys, char* fault);

// Encodes keys as a whole track file into out (4 + 9 * count bytes).
void syncEncodeTrack(const TrackKey* keys, int32_t count, unsigned char* out);
