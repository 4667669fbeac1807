/*
 * Keeps named tracks in a growing table and fills each from its own binary file. A request goes
 * through syncGetTrack: a name already in the table returns at once; otherwise an empty track is
 * appended, its path is built, and the file is read through a size check and a key decoder. Since
 * the track is appended before the read, an absent or malformed file leaves an empty track that
 * later requests find without going back to the disk. The decoder and encoder work on plain byte
 * buffers, so callers need no open file.
 */
#include "sync/data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/report.h"

// An assertion that holds in every build type: a broken precondition stops the process
// with the failed expression on standard error.
#define SYNC_ASSERT(expr) ((expr) ? (void)0 : syncAssertFail(#expr, __FILE__, __LINE__))

[[noreturn]] static void syncAssertFail(const char* expr, const char* file, int line) {
    fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, expr);
    fflush(stderr);
    abort();
}

static char* copyString(const char* s) {
    size_t n = strlen(s) + 1;
    char* copy = (char*)malloc(n);
    if (copy) memcpy(copy, s, n);
    return copy;
}

// Out of memory while adding a track: nothing sensible can go on.
static void* allocOrStop(void* p) {
    if (p) return p;
    vornFatal("malloc fail");
    abort();
}

SyncDevice* syncCreateDevice(const char* base) {
    SyncDevice* d = (SyncDevice*)malloc(sizeof(SyncDevice));
    if (!d) return nullptr;
    d->base = copyString(base);
    if (!d->base) {
        free(d);
        return nullptr;
    }
    d->tracks = nullptr;
    d->numTracks = 0;
    return d;
}

int sync_find_track(SyncDevice* d, const char* name) {
    for (int i = 0; i < d->numTracks; i++)
        if (strcmp(d->tracks[i]->name, name) == 0) return i;
    return -1;
}

int syncCreateTrack(SyncDevice* d, const char* name) {
    // Lookups return the first match, so a second track of the same name could not be reached by
    // it.
    SYNC_ASSERT(sync_find_track(d, name) < 0);
    SyncTrack* t = (SyncTrack*)allocOrStop(malloc(sizeof(SyncTrack)));
    t->name = (char*)allocOrStop(copyString(name));
    t->keys = nullptr;
    t->numKeys = 0;
    // Only the table of pointers is reallocated: a SyncTrack* handed out earlier stays valid, a
    // saved d->tracks does not.
    d->tracks = (SyncTrack**)allocOrStop(realloc(d->tracks, sizeof(SyncTrack*) * (d->numTracks + 1)));
    d->tracks[d->numTracks++] = t;
    return d->numTracks - 1;
}

SyncTrack* syncGetTrack(SyncDevice* d, const char* name) {
    for (int i = 0; i < d->numTracks; i++)
        if (strcmp(d->tracks[i]->name, name) == 0) return d->tracks[i];
    int index = syncCreateTrack(d, name);  // may move the table
    SyncTrack* t = d->tracks[index];
    const char* path = syncTrackPath(d->base, name);
    if (path)
        syncLoadTrack(t, path);
    else
        vornWarningf("sync track path too long: base \"%s\", track \"%s\"", d->base, name);
    return t;
}

const char* syncTrackPath(const char* base, const char* name) {
    static char path[SYNC_PATH_SIZE];
    static const char suffix[] = ".track";
    size_t baseLength = strlen(base), nameLength = strlen(name);
    // sizeof suffix counts the terminator, hence the - 1 here and the full size in the last
    // memcpy, which ends the string. "data/sync" and "cam.rot" give 9 + 1 + 7 + 6 = 23 characters;
    // 259 is the longest that fits.
    if (baseLength + 1 + nameLength + (sizeof suffix - 1) > SYNC_PATH_SIZE - 1) return nullptr;
    memcpy(path, base, baseLength);
    path[baseLength] = '_';
    memcpy(path + baseLength + 1, name, nameLength);
    memcpy(path + baseLength + 1 + nameLength, suffix, sizeof suffix);
    return path;
}

static int32_t readInt32(const unsigned char* p) {
    // Built from single bytes, so the result does not depend on the host's byte order; the shifts
    // are done unsigned.
    uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    return (int32_t)u;
}

static void writeInt32(unsigned char* p, uint32_t u) {
    p[0] = (unsigned char)u;
    p[1] = (unsigned char)(u >> 8);
    p[2] = (unsigned char)(u >> 16);
    p[3] = (unsigned char)(u >> 24);
}

int syncCheckKeyCount(int32_t count, long long fileSize, char* fault) {
    if (count < 0) {
        snprintf(fault, SYNC_FAULT_SIZE, "negative key count %d", (int)count);
        return -1;
    }
    // Computed in 64 bits, since 9 times a large count overflows 32. Two keys need 4 + 18 = 22
    // bytes; a longer file passes, and syncLoadTrack leaves its extra bytes unread.
    long long needed = 4 + (long long)SYNC_KEY_BYTES * count;
    if (needed > fileSize) {
        snprintf(fault, SYNC_FAULT_SIZE, "%d keys need %lld bytes but the file holds %lld", (int)count, needed,
                 fileSize);
        return -1;
    }
    return 0;
}

int syncDecodeKeys(const unsigned char* bytes, int32_t count, TrackKey* keys, char* fault) {
    for (int32_t k = 0; k < count; k++) {
        const unsigned char* p = bytes + (size_t)SYNC_KEY_BYTES * k;
        int32_t row = readInt32(p);
        uint32_t bits = (uint32_t)readInt32(p + 4);
        // The type byte is read as signed: 255 becomes -1 and fails the range check below.
        int32_t type = (int32_t)(signed char)p[8];
        if (type < 0 || type > 3) {
            snprintf(fault, SYNC_FAULT_SIZE, "key %d at row %d has the unknown type %d", (int)k, (int)row, (int)type);
            return -1;
        }
        // Compares with the key stored in the previous round, so equal rows fail too. Entries
        // before a failing key are already written, and the caller has to discard them.
        if (k > 0 && row <= keys[k - 1].row) {
            snprintf(fault, SYNC_FAULT_SIZE, "key %d at row %d does not come after row %d", (int)k, (int)row,
                     (int)keys[k - 1].row);
            return -1;
        }
        keys[k].row = row;
        memcpy(&keys[k].value, &bits, 4);
        keys[k].type = (KeyType)type;
    }
    return 0;
}

void syncEncodeTrack(const TrackKey* keys, int32_t count, unsigned char* out) {
    writeInt32(out, (uint32_t)count);
    for (int32_t k = 0; k < count; k++) {
        unsigned char* p = out + 4 + (size_t)SYNC_KEY_BYTES * k;
        uint32_t bits;
        memcpy(&bits, &keys[k].value, 4);
        writeInt32(p, (uint32_t)keys[k].row);
        writeInt32(p + 4, bits);
        p[8] = (unsigned char)(signed char)keys[k].type;
    }
}

// The size of an open file in bytes, or -1.
static long long fileSize(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long size = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

int syncReplaceKeys(SyncTrack* t, const TrackKey* keys, int32_t count) {
    TrackKey* copy = nullptr;
    if (count > 0) {
        // Copied before the old keys are freed, so keys may point into the track's own array and a
        // failed allocation changes nothing.
        copy = (TrackKey*)malloc(sizeof(TrackKey) * count);
        if (!copy) return -1;
        memcpy(copy, keys, sizeof(TrackKey) * count);
    }
    free(t->keys);
    t->keys = copy;
    t->numKeys = count;
    return 0;
}

int syncLoadTrack(SyncTrack* t, const char* path) {
    FILE* f = platformOpenFile(path, "rb");
    if (!f) return 1;
    char fault[SYNC_FAULT_SIZE] = "";
    unsigned char header[4];
    unsigned char* bytes = nullptr;
    TrackKey* keys = nullptr;
    int32_t count = 0;
    long long size = fileSize(f);
    unsigned char probe;
    if (size > 0 && fread(&probe, 1, 1, f) == 0 && ferror(f)) {  // a folder on some systems: not a file
        fclose(f);
        return 1;
    }
    if (size >= 0 && fseek(f, 0, SEEK_SET) != 0) size = -1;
    if (size < 0) {
        snprintf(fault, sizeof fault, "cannot tell its size");
    } else if (size < 4 || fread(header, 1, 4, f) != 4) {
        snprintf(fault, sizeof fault, "cut short before the key count (%lld bytes)", size);
    } else if (syncCheckKeyCount(count = readInt32(header), size, fault) == 0 && count > 0) {
        // Reached only with a count above 0 that the file size covers, so a corrupt count cannot
        // ask for more than the file backs. A count of 0 skips this branch and leaves keys null.
        size_t n = (size_t)SYNC_KEY_BYTES * count;
        bytes = (unsigned char*)malloc(n);
        keys = (TrackKey*)malloc(sizeof(TrackKey) * count);
        if (!bytes || !keys)
            snprintf(fault, sizeof fault, "out of memory for %d keys", (int)count);
        else if (fread(bytes, 1, n, f) != n)
            snprintf(fault, sizeof fault, "cut short while reading %d keys", (int)count);
        else
            syncDecodeKeys(bytes, count, keys, fault);
    }
    fclose(f);
    free(bytes);
    // The text doubles as the failure flag: each failing step above writes it, and an empty one
    // means success.
    if (fault[0]) {
        free(keys);
        vornWarningf("malformed sync track file %s: %s", path, fault);
        return 2;
    }
    // The track takes over the array. Its old pointer is not freed, hence the need for an empty
    // track.
    t->keys = keys;
    t->numKeys = count;
    return 0;
}
