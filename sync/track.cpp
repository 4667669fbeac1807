/*
 * Finds the key at or before a row by binary search, then blends it with the next key according to
 * its own type.
 */
#include "sync/track.h"

#include <cmath>

int syncFindKey(const SyncTrack* t, int row) {
    int lo = 0, hi = t->numKeys;
    while (lo < hi) {
        int mi = (lo + hi) / 2;
        if (t->keys[mi].row < row)
            lo = mi + 1;
        else if (t->keys[mi].row > row)
            hi = mi;
        else
            return mi;
    }
    return -lo - 1;
}

float syncTrackValue(const SyncTrack* t, double row) {
    if (t->numKeys == 0) return 0.0f;
    // floor rather than truncation, so row -0.5 searches for -1. With keys at rows 0, 10 and 20,
    // row 15.5 searches for 15, gets -3 and becomes index 1, the key at row 10.
    int i = syncFindKey(t, (int)floor(row));
    if (i < 0) {
        if (i == -1) return t->keys[0].value;
        i = -i - 2;
    }
    // Also catches a track with a single key, so keys[i + 1] below exists.
    if (i > t->numKeys - 2) return t->keys[t->numKeys - 1].value;
    const TrackKey& k0 = t->keys[i];
    const TrackKey& k1 = t->keys[i + 1];
    // Rows ascend strictly, so the span is at least 1 (taken in 64 bits: no overflow).
    double span = (double)((int64_t)k1.row - (int64_t)k0.row);
    double u = (row - k0.row) / span;
    double a = k0.value, b = k1.value;
    switch (k0.type) {
        case KeyType::Step:
            return k0.value;
        case KeyType::Linear:
            return (float)(a + (b - a) * u);
        case KeyType::Smoothstep:
            return (float)(a + (b - a) * u * u * (3 - 2 * u));
        case KeyType::Quadratic:
            return (float)(a + (b - a) * pow(u, 2));
    }
    return k0.value;
}
