// The sync device and track files: lookup and creation, the binary layout, file paths,
// and malformed files that must load as empty tracks with a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/data.h"
#include "sync/track.h"
#include "tests/support/gl_context.h"

namespace {

// A fresh directory for the files of one test.
std::string tempDir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vorn-sync-XXXXXX";
    const char* dir = mkdtemp(pattern);
    EXPECT_NE(dir, nullptr);
    // EXPECT_NE does not stop the function, and a std::string must not be made from a null
    // pointer, hence the fallback.
    return dir ? dir : "/tmp";
}

// Devices live as long as the process, as in the show: keep them reachable.
std::vector<SyncDevice*>* devices = new std::vector<SyncDevice*>;
SyncDevice* newDevice(const std::string& base) {
    devices->push_back(syncCreateDevice(base.c_str()));
    return devices->back();
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_NE(f, nullptr) << path;
    // With no bytes the file is still created, at length 0, which the empty-file cases rely on.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Shifting makes the byte order independent of the host: 300 is 0x12C and becomes 2C 01 00 00.
std::vector<unsigned char> le32(uint32_t v) {
    return {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
}

// A track file image built byte by byte: count, then (row, value bits, type byte) per key.
struct KeyBytes {
    int32_t row;
    float value;
    int type;
};
// The count is written as given and not checked against keys, so a test can make a file that lies:
// count 3 with two keys gives 4 + 2 * 9 = 22 bytes where 31 are claimed.
std::vector<unsigned char> trackBytes(uint32_t count, const std::vector<KeyBytes>& keys) {
    std::vector<unsigned char> out = le32(count);
    for (const KeyBytes& k : keys) {
        uint32_t bits;
        // Copies the float's bit pattern rather than converting its value: 1.0f gives 0x3F800000,
        // stored as 00 00 80 3F.
        memcpy(&bits, &k.value, 4);
        for (unsigned char b : le32((uint32_t)k.row)) out.push_back(b);
        for (unsigned char b : le32(bits)) out.push_back(b);
        out.push_back((unsigned char)k.type);
    }
    return out;
}

}  // namespace

TEST(SyncDevice, StartsEmptyWithItsOwnCopyOfTheBase) {
    char base[] = "data/sync";
    SyncDevice* d = newDevice(base);
    ASSERT_NE(d, nullptr);
    // Changing the caller's buffer after creation would show up in d->base if the device had kept
    // the pointer.
    base[0] = 'X';
    EXPECT_STREQ(d->base, "data/sync");
    EXPECT_EQ(d->numTracks, 0);
    EXPECT_EQ(d->tracks, nullptr);
}

TEST(SyncDevice, GetReturnsOneTrackPerNameAndReadsItsFileOnce) {
    std::string dir = tempDir();
    SyncDevice* d = newDevice(dir + "/sync");
    // The file name is the device's base, an underscore, the track name and ".track"; dots and
    // spaces in the name stay as they are.
    writeFile(dir + "/sync_cam.rot.track", trackBytes(1, {{0, 2.5f, 0}}));
    writeFile(dir + "/sync_omorf distort.track", trackBytes(1, {{0, -7.0f, 0}}));

    SyncTrack* rot = syncGetTrack(d, "cam.rot");
    SyncTrack* distort = syncGetTrack(d, "omorf distort");
    SyncTrack* missing = syncGetTrack(d, "no such track");
    EXPECT_STREQ(rot->name, "cam.rot");
    // The only key is at row 0, and its value still holds at row 100.
    EXPECT_EQ(syncTrackValue(rot, 100.0), 2.5f);
    EXPECT_EQ(syncTrackValue(distort, 0.0), -7.0f);
    EXPECT_EQ(missing->numKeys, 0);
    EXPECT_EQ(syncTrackValue(missing, 42.0), 0.0f);

    // A changed file is not read again: the first request made the track.
    writeFile(dir + "/sync_cam.rot.track", trackBytes(1, {{0, 9.0f, 0}}));
    EXPECT_EQ(syncGetTrack(d, "cam.rot"), rot);
    EXPECT_EQ(syncTrackValue(rot, 0.0), 2.5f);

    ASSERT_EQ(d->numTracks, 3);
    EXPECT_EQ(d->tracks[0], rot);
    EXPECT_EQ(d->tracks[1], distort);
    EXPECT_EQ(sync_find_track(d, "omorf distort"), 1);
    EXPECT_EQ(sync_find_track(d, "Cam.rot"), -1);  // names are case-sensitive
    // Creation returns the new track's index. Three tracks fill 0 to 2, the missing one included,
    // so this is 3.
    EXPECT_EQ(syncCreateTrack(d, "fresh"), 3);
    EXPECT_EQ(d->tracks[3]->numKeys, 0);
}

// Callers keep the SyncTrack pointers they are given, so adding 199 more tracks must not move the
// first one.
TEST(SyncDevice, TrackPointersSurviveTableGrowth) {
    SyncDevice* d = newDevice("/nonexistent/sync");
    SyncTrack* first = syncGetTrack(d, "t0");
    for (int i = 1; i < 200; i++) syncGetTrack(d, ("t" + std::to_string(i)).c_str());
    EXPECT_EQ(d->numTracks, 200);
    EXPECT_EQ(d->tracks[0], first);
    EXPECT_EQ(syncGetTrack(d, "t0"), first);
    EXPECT_STREQ(d->tracks[199]->name, "t199");
}

TEST(SyncDeviceDeathTest, CreatingATrackTwiceIsAnAssertion) {
    SyncDevice* d = newDevice("/nonexistent/sync");
    syncCreateTrack(d, "twice");
    // The pattern is the text of the asserted condition, with its parentheses escaped for the
    // regex, so rewording that condition means changing it here too. The statement runs in a child
    // process, and the parent goes on.
    EXPECT_DEATH(syncCreateTrack(d, "twice"), "sync_find_track\\(d, name\\) < 0");
}

TEST(SyncTrackFile, LoadsTheLittleEndianLayout) {
    std::string dir = tempDir();
    std::string path = dir + "/layout.track";
    // 2 keys: (row 10, 1.0, linear), (row 300, -2.5, ramp), written byte by byte.
    std::vector<unsigned char> bytes = {
        0x02, 0x00, 0x00, 0x00,                                                  // key count
        0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x01,                    // key 0
        0x2C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x20, 0xC0, 0x03,                    // key 1
    };
    writeFile(path, bytes);
    char name[] = "layout";
    SyncTrack t = {name, nullptr, 0};
    ASSERT_EQ(syncLoadTrack(&t, path.c_str()), 0);
    ASSERT_EQ(t.numKeys, 2);
    EXPECT_EQ(t.keys[0].row, 10);
    EXPECT_EQ(t.keys[0].value, 1.0f);
    EXPECT_EQ(t.keys[0].type, KeyType::Linear);
    EXPECT_EQ(t.keys[1].row, 300);
    EXPECT_EQ(t.keys[1].value, -2.5f);
    EXPECT_EQ(t.keys[1].type, KeyType::Quadratic);

    // Encoding the loaded keys must give back the same 22 bytes: 4 for the count and 9 for each
    // key.
    std::vector<unsigned char> encoded(4 + 9 * 2);
    syncEncodeTrack(t.keys, t.numKeys, encoded.data());
    EXPECT_EQ(encoded, bytes);
    // The loaded keys belong to the caller, who releases them with free.
    free(t.keys);

    // A missing file and a folder are both files that cannot be read: no keys, no report.
    for (const std::string& unreadable : {dir + "/absent.track", dir}) {
        ReportCapture capture;
        SyncTrack none = {name, nullptr, 0};
        // syncLoadTrack returns 0 for a loaded file, 1 for one that cannot be read and 2 for a
        // malformed one; only the last is reported.
        EXPECT_EQ(syncLoadTrack(&none, unreadable.c_str()), 1) << unreadable;
        EXPECT_EQ(none.numKeys, 0);
        EXPECT_EQ(none.keys, nullptr);
        EXPECT_TRUE(capture.reports.empty()) << capture.last();
    }
}

TEST(SyncTrackFile, MalformedFilesLoadEmptyWithAWarning) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // A part of the expected warning, which must also contain the file's path.
        const char* fault;
    };
    // Sizes in the messages are 4 + 9 * count. The huge count needs 4 + 9 * 2147483647 =
    // 19327352827 bytes, more than 32 bits hold, so the size has to be worked out in a wider type.
    // A type byte of 0xff is reported as -1, so the byte is read as signed.
    const std::vector<Case> cases = {
        {"empty file", {}, "cut short before the key count (0 bytes)"},
        {"half a count", {0x01, 0x00}, "cut short before the key count (2 bytes)"},
        {"negative count", trackBytes((uint32_t)-3, {}), "negative key count -3"},
        {"count beyond the file", trackBytes(3, {{0, 1, 0}, {5, 2, 0}}), "3 keys need 31 bytes but the file holds 22"},
        {"huge count", trackBytes(0x7fffffff, {{0, 1, 0}}), "2147483647 keys need 19327352827 bytes"},
        {"cut inside a key",
         [] {
             auto b = trackBytes(2, {{0, 1, 0}, {5, 2, 0}});
             // 17 bytes are the count, the whole first key and just the row of the second.
             b.resize(17);
             return b;
         }(),
         "2 keys need 22 bytes but the file holds 17"},
        {"rows out of order", trackBytes(3, {{0, 1, 0}, {8, 2, 0}, {4, 3, 0}}), "key 2 at row 4 does not come after row 8"},
        {"repeated row", trackBytes(2, {{6, 1, 1}, {6, 2, 1}}), "key 1 at row 6 does not come after row 6"},
        {"type above 3", trackBytes(2, {{0, 1, 4}, {6, 2, 0}}), "key 0 at row 0 has the unknown type 4"},
        {"negative type", trackBytes(1, {{9, 1, 0xff}}), "key 0 at row 9 has the unknown type -1"},
    };
    std::string dir = tempDir();
    ReportCapture capture;
    for (const Case& c : cases) {
        std::string path = dir + "/bad.track";
        writeFile(path, c.bytes);
        char name[] = "bad";
        SyncTrack t = {name, nullptr, 0};
        // One capture serves all the cases, so each compares against the count before it: a bad
        // file must give exactly one report, even though the empty track is read as well.
        size_t before = capture.reports.size();
        EXPECT_EQ(syncLoadTrack(&t, path.c_str()), 2) << c.what;
        EXPECT_EQ(t.numKeys, 0) << c.what;
        EXPECT_EQ(t.keys, nullptr) << c.what;
        EXPECT_EQ(syncTrackValue(&t, 3.0), 0.0f) << c.what;
        ASSERT_EQ(capture.reports.size(), before + 1) << c.what;
        const std::string& text = capture.reports.back().text;
        EXPECT_NE(text.find(path), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(capture.reports.back().icon, PLATFORM_ICON_WARNING);
    }
}

TEST(SyncTrackFile, EveryShorterPrefixOfAFileIsRejected) {
    std::vector<unsigned char> whole = trackBytes(3, {{0, 1, 1}, {8, 2, 2}, {16, 3, 3}});
    std::string path = tempDir() + "/prefix.track";
    ReportCapture capture;
    // The whole file is 4 + 3 * 9 = 31 bytes. Lengths 0 to 30 must each be refused, also where the
    // cut falls between two keys, as at 13 bytes; only length 31 loads.
    for (size_t n = 0; n <= whole.size(); n++) {
        writeFile(path, std::vector<unsigned char>(whole.begin(), whole.begin() + n));
        char name[] = "prefix";
        SyncTrack t = {name, nullptr, 0};
        int result = syncLoadTrack(&t, path.c_str());
        EXPECT_EQ(result, n == whole.size() ? 0 : 2) << n << " bytes";
        EXPECT_EQ(t.numKeys, n == whole.size() ? 3 : 0) << n << " bytes";
        // After a refused load there are no keys, and free does nothing with a null pointer.
        free(t.keys);
    }
    // One warning for each of the 31 shorter lengths and none for the complete file.
    EXPECT_EQ(capture.reports.size(), whole.size());
}

TEST(SyncTrackPath, BuildsTheNameAndRefusesWhatDoesNotFit) {
    EXPECT_STREQ(syncTrackPath("data/sync", "fxnum"), "data/sync_fxnum.track");
    EXPECT_STREQ(syncTrackPath("data/sync", "glow br"), "data/sync_glow br.track");

    // 259 characters fit the 260-byte buffer with its terminator; 260 do not.
    std::string base(200, 'b');
    // The 1 is the underscore and the 6 is ".track", which leaves 52 characters for the name: 200
    // + 1 + 52 + 6 = 259.
    std::string fits(259 - 200 - 1 - 6, 'n');
    const char* path = syncTrackPath(base.c_str(), fits.c_str());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(strlen(path), 259u);
    // One more character makes 260, leaving no room for the terminator, and the path is refused
    // with null instead of being cut short.
    EXPECT_EQ(syncTrackPath(base.c_str(), (fits + "x").c_str()), nullptr);
    EXPECT_EQ(syncTrackPath(std::string(1000, 'b').c_str(), "fxnum"), nullptr);

    ReportCapture capture;
    SyncDevice* d = newDevice(base);
    // This path would take 200 + 1 + 600 + 6 = 807 characters. The track is made all the same, so
    // the caller gets a usable pointer that reads 0, and the refusal is reported once.
    SyncTrack* t = syncGetTrack(d, std::string(600, 'n').c_str());
    EXPECT_EQ(t->numKeys, 0);
    EXPECT_EQ(syncTrackValue(t, 1.0), 0.0f);
    ASSERT_EQ(capture.reports.size(), 1u);
    // Position 0 means the report begins with these words; what follows them is left open.
    EXPECT_EQ(capture.reports[0].text.find("sync track path too long"), 0u);
}
