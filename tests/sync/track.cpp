// Key search and evaluation: the four interpolation types, the ends of a track,
// rows exactly on keys and the precision of the arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "sync/track.h"

namespace {

// The track points into the caller's vector, so keys must outlive it and must not be resized while
// the track is in use.
SyncTrack makeTrack(std::vector<TrackKey>& keys) {
    char name[] = "test";
    return SyncTrack{name, keys.data(), (int32_t)keys.size()};
}

struct EvalCase {
    const char* what;
    std::vector<TrackKey> keys;
    double row;
    float expected;
};

}  // namespace

TEST(SyncTrackValue, EvaluatesEveryCase) {
    const KeyType S = KeyType::Step, L = KeyType::Linear, M = KeyType::Smoothstep, Q = KeyType::Quadratic;
    // The weight is how far the row lies between two keys, shaped by the left key's type. A
    // quarter of the way, smoothstep gives 0.25 * 0.25 * (3 - 2 * 0.25) = 0.15625. Row -10.5 must
    // floor to -11 and stay with the key at -20, giving -4 + 10 * 0.95 = 5.5; truncation to -10
    // would pick the next key and return 6.
    const std::vector<EvalCase> cases = {
        {"no keys", {}, 12.0, 0.0f},
        {"linear middle", {{0, 0, L}, {10, 1, S}}, 5.0, 0.5f},
        {"linear uses the unfloored row", {{0, 0, L}, {10, 1, S}}, 5.5, 0.55f},
        {"before the first key", {{0, 0, L}, {10, 1, S}}, -3.0, 0.0f},
        {"exactly on the last key", {{0, 0, L}, {10, 1, S}}, 10.0, 1.0f},
        {"far after the last key", {{0, 0, L}, {10, 1, S}}, 1000.0, 1.0f},
        {"step holds below the next key", {{0, 0, S}, {10, 1, S}}, 9.999, 0.0f},
        {"step middle", {{0, 0, S}, {10, 1, S}}, 5.0, 0.0f},
        {"step reaches the next key", {{0, 0, S}, {10, 1, S}}, 10.0, 1.0f},
        {"smoothstep middle", {{0, 0, M}, {10, 1, S}}, 5.0, 0.5f},
        {"smoothstep quarter", {{0, 0, M}, {10, 1, S}}, 2.5, 0.15625f},
        {"quadratic middle", {{0, 0, Q}, {10, 1, S}}, 5.0, 0.25f},
        {"on a key: evaluates from that key", {{0, 0, S}, {10, 1, L}, {20, 3, S}}, 10.0, 1.0f},
        {"after a key: that key's type", {{0, 0, S}, {10, 1, L}, {20, 3, S}}, 15.0, 2.0f},
        {"last key's type is never used", {{0, 5, L}, {10, 1, Q}}, 500.0, 1.0f},
        {"negative rows floor, not truncate", {{-20, -4, L}, {-10, 6, S}}, -10.5, 5.5f},
        {"single step key before", {{7, 3.5f, S}}, -100.0, 3.5f},
        {"single linear key on it", {{7, 3.5f, L}}, 7.0, 3.5f},
        {"single smooth key after", {{7, 3.5f, M}}, 8.25, 3.5f},
        {"single ramp key far after", {{7, 3.5f, Q}}, 1e6, 3.5f},
    };
    for (const EvalCase& c : cases) {
        // The cases are const while makeTrack needs mutable keys, so each case works on its own
        // copy.
        std::vector<TrackKey> keys = c.keys;
        SyncTrack t = makeTrack(keys);
        // EXPECT_EQ compares floats exactly, with no tolerance.
        EXPECT_EQ(syncTrackValue(&t, c.row), c.expected) << c.what;
    }
}

TEST(SyncTrackValue, ComputesInDoubleAndRoundsOnce) {
    // Between 0.1 and 0.37 half way, float arithmetic gives 0.235000014 where the double
    // result rounded once gives 0.234999999.
    std::vector<TrackKey> keys = {{0, 0.1f, KeyType::Linear}, {4, 0.37f, KeyType::Step}};
    SyncTrack t = makeTrack(keys);
    float expected = (float)((double)0.1f + ((double)0.37f - (double)0.1f) * 0.5);
    EXPECT_EQ(syncTrackValue(&t, 2.0), expected);
    // Shows that the chosen keys can tell the two ways apart; if both gave the same float, the
    // check above would prove nothing.
    EXPECT_NE(expected, 0.1f + (0.37f - 0.1f) * 0.5f);
}

TEST(SyncFindKey, FindsKeysAndInsertionPoints) {
    std::vector<TrackKey> keys = {{0, 0, KeyType::Step}, {10, 0, KeyType::Step}, {20, 0, KeyType::Step}};
    SyncTrack t = makeTrack(keys);
    // A key that is found gives its index, a missing one gives -(insertion index) - 1. Row 15
    // would go in at index 2, hence -3, and the offset of one keeps an insertion at 0 distinct
    // from a find at 0.
    struct {
        int row, expected;
    } cases[] = {{0, 0}, {10, 1}, {20, 2}, {-5, -1}, {5, -2}, {15, -3}, {25, -4}};
    for (auto c : cases) EXPECT_EQ(syncFindKey(&t, c.row), c.expected) << "row " << c.row;
    SyncTrack empty = makeTrack(keys);
    // The key pointer stays valid, so only the count makes this track empty.
    empty.numKeys = 0;
    EXPECT_EQ(syncFindKey(&empty, 3), -1);
}
