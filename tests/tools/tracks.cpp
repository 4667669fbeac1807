// The track text and its compiled files: syntax errors with file and line, the round trip
// text -> binary -> loader -> text, and the committed data/sync_*.track files matching
// what tools/tracks/show.tracks compiles to.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "show/registry.h"
#include "sync/track.h"
#include "sync/tracktext.h"

namespace {

// Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an empty
// string, not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file that cannot be opened gives no bytes, so a missing track file shows up as a mismatch in
// the comparison with the compiled bytes.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Devices live as long as the process, as in the show: keep them reachable.
std::vector<SyncDevice*>* devices = new std::vector<SyncDevice*>;
SyncDevice* newDevice(const std::string& base) {
    devices->push_back(syncCreateDevice(base.c_str()));
    return devices->back();
}

// Values are compared by their bytes, so a round trip that turned 0 into -0 or changed the last
// bit would be noticed. The size is checked first because the loop reads n entries from both
// sides.
bool sameKeys(const std::vector<TrackKey>& a, const TrackKey* b, int n) {
    if ((int)a.size() != n) return false;
    for (int i = 0; i < n; i++)
        if (a[i].row != b[i].row || std::memcmp(&a[i].value, &b[i].value, 4) != 0 || a[i].type != b[i].type)
            return false;
    return true;
}

}  // namespace

TEST(TrackText, ReportsErrorsWithFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Blank and comment lines count towards the reported line. A row written pattern:row is
    // pattern * 64 + row, so 2:0 is 128 and 1:63 is 127, which puts them out of order; a repeated
    // row is refused as well. 1e39 is a valid number but too large for a float.
    const Case cases[] = {
        {"track \"fxnum\"\n0 1 step\n\ntrack \"fx num\"\n", "show.tracks:4: unknown track name \"fx num\""},
        {"track \"cam.rot\"\n 2:0 1 linear\n 1:63 2 step\n", "show.tracks:3: key at row 127 (1:63) does not come after the previous key at row 128"},
        {"track \"cam.rot\"\n 10 1 linear # ok\n 10 2 step\n", "show.tracks:3: key at row 10 (10) does not come after the previous key at row 10"},
        {"track \"strobe\"\n 0 1.5.2 step\n", "show.tracks:2: bad value \"1.5.2\""},
        {"track \"strobe\"\n 0 nan step\n", "show.tracks:2: bad value \"nan\""},
        {"track \"strobe\"\n 0 1e39 step\n", "show.tracks:2: bad value \"1e39\""},
        {"track \"strobe\"\n 3:64 1 step\n", "show.tracks:2: bad row \"3:64\" (a row, or pattern:row with row 0..63)"},
        {"track \"strobe\"\n x 1 step\n", "show.tracks:2: bad row \"x\" (a row, or pattern:row with row 0..63)"},
        {"track \"strobe\"\n 0 1 lin\n", "show.tracks:2: unknown interpolation \"lin\" (step, linear, smooth or ramp)"},
        {"track \"strobe\"\n 0 1\n", "show.tracks:2: expected <row> <value> <interpolation>, got \"0 1\""},
        {"# header\n0 1 step\n", "show.tracks:2: key before the first track header"},
        {"track strobe\n", "show.tracks:1: expected track \"name\""},
        {"track \"strobe\"\n\ntrack \"strobe\"\n", "show.tracks:3: track \"strobe\" already defined at line 1"},
    };
    for (const Case& c : cases) {
        std::vector<TextTrack> tracks;
        std::string error;
        EXPECT_FALSE(parseTrackText(c.text, "show.tracks", syncTrackNames, SYNC_TRACK_COUNT, &tracks, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(TrackText, CompilesAndLoadsBackUnchanged) {
    const std::string text =
        "# every form of row and every interpolation\n"
        "track \"omorf distort\"   # a name with a space\n"
        "    -20      -1.5    ramp\n"
        "    0:0      0.1     smooth\n"
        "    1:2      3e-7    linear   # pattern 1, row 2 = row 66\n"
        "    100      -3.4028235e38 step\n"
        "    80:0     16777216 step\n";
    std::vector<TextTrack> tracks;
    std::string error;
    // No list of names is given here, but the dumped text below is parsed against syncTrackNames,
    // so the name used has to be one of the show's.
    ASSERT_TRUE(parseTrackText(text, "t.tracks", nullptr, 0, &tracks, &error)) << error;
    ASSERT_EQ(tracks.size(), 1u);
    // The pattern rows resolve to 1 * 64 + 2 = 66 and 80 * 64 = 5120. In the text, smooth stands
    // for Smoothstep and ramp for Quadratic.
    const std::vector<TrackKey> expected = {{-20, -1.5f, KeyType::Quadratic},
                                            {0, 0.1f, KeyType::Smoothstep},
                                            {66, 3e-7f, KeyType::Linear},
                                            {100, -3.4028235e38f, KeyType::Step},
                                            {5120, 16777216.0f, KeyType::Step}};
    EXPECT_EQ(tracks[0].name, "omorf distort");
    ASSERT_TRUE(sameKeys(tracks[0].keys, expected.data(), (int)expected.size()));

    // Through a file and the store's loader.
    char dir[] = "/tmp/vorn-tracks-XXXXXX";
    // mkdtemp replaces the X characters in place, so dir has to be a writable array and holds the
    // real path only after this call.
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The loader is given only the base and the track name, so the file must be called base,
    // underscore, name, .track, with the space in the name kept.
    std::string path = std::string(dir) + "/sync_omorf distort.track";
    std::vector<unsigned char> bytes = encodeTrackFile(tracks[0].keys);
    // Four bytes come first, then nine for each key: 49 bytes for these five.
    EXPECT_EQ(bytes.size(), 4u + 9u * expected.size());
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes; the loader opens the file by its path and could
    // otherwise find it incomplete.
    fclose(f);
    SyncDevice* d = newDevice(std::string(dir) + "/sync");
    SyncTrack* t = syncGetTrack(d, "omorf distort");
    EXPECT_TRUE(sameKeys(expected, t->keys, t->numKeys));
    // Row 33 is half way from the key at 0 to the key at 66. The smoothstep weight there is 0.5 *
    // 0.5 * (3 - 2 * 0.5) = 0.5, and the sum is rounded to float once, at the end.
    EXPECT_EQ(syncTrackValue(t, 33.0), (float)(0.1f + (3e-7 - (double)0.1f) * 0.5 * 0.5 * (3 - 2 * 0.5)));

    // And back to text: the dumper's output compiles to the same keys, in both row forms.
    std::vector<unsigned char> fileBytes = readBytes(path);
    std::vector<TrackKey> decoded;
    std::string fault;
    ASSERT_TRUE(decodeTrackFile(fileBytes, &decoded, &fault)) << fault;
    EXPECT_EQ(trackNameFromPath(path), "omorf distort");
    for (bool plainRows : {false, true}) {
        std::string dumped = formatTrackText(trackNameFromPath(path), decoded.data(), (int)decoded.size(), plainRows);
        std::vector<TextTrack> again;
        ASSERT_TRUE(parseTrackText(dumped, "dump", syncTrackNames, SYNC_TRACK_COUNT, &again, &error)) << error;
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(sameKeys(again[0].keys, expected.data(), (int)expected.size())) << dumped;
    }

    // The offset skips the four leading bytes and the nine of key 0, then goes to the last of key
    // 1's nine bytes. The fault names the key by its index from zero, and by its row, which is 0
    // here.
    fileBytes[4 + 9 + 8] = 7;  // type byte of the second key
    EXPECT_FALSE(decodeTrackFile(fileBytes, &decoded, &fault));
    EXPECT_EQ(fault, "key 1 at row 0 has the unknown type 7");
}

TEST(TrackText, ValuesPrintShortAndExact) {
    for (float v : {0.0f, 1.0f, 0.1f, -2.5f, 1.0f / 3.0f, 3e-7f, 16777216.0f, 123456.789f, -3.4028235e38f}) {
        std::string s = formatTrackValue(v);
        // The text must read back as the same float, with no tolerance.
        EXPECT_EQ(strtof(s.c_str(), nullptr), v) << s;
        EXPECT_LE(s.size(), 15u) << s;
    }
    // 0.100000001 would also read back as 0.1f, so the loop above does not by itself demand the
    // shortest text.
    EXPECT_EQ(formatTrackValue(0.1f), "0.1");
    EXPECT_EQ(formatTrackValue(-12.0f), "-12");
}

// The committed track files are exactly what the show's text compiles to, one per track
// of the show and no others.
TEST(ShowTracks, CommittedFilesMatchTheText) {
    std::vector<TextTrack> tracks;
    std::string error;
    // The paths are relative, so the test has to run from the top of the source tree.
    ASSERT_TRUE(parseTrackText(readText("tools/tracks/show.tracks"), "tools/tracks/show.tracks", syncTrackNames,
                               SYNC_TRACK_COUNT, &tracks, &error))
        << error;
    std::set<std::string> expectedFiles;
    for (const char* name : syncTrackNames) {
        const TextTrack* text = nullptr;
        for (const TextTrack& t : tracks)
            if (t.name == name) text = &t;
        // Has to be an ASSERT, since text is dereferenced just below.
        ASSERT_NE(text, nullptr) << "missing track " << name;
        std::string file = std::string("sync_") + name + ".track";
        expectedFiles.insert(file);
        EXPECT_EQ(readBytes("data/" + file), encodeTrackFile(text->keys))
            << "data/" << file << " differs from tools/tracks/show.tracks: run tools/tracks/build.sh";
    }
    // The loop above looks up only the names the show knows. Listing the directory also finds a
    // file left behind by a track that was renamed or removed.
    std::set<std::string> found;
    DIR* dir = opendir("data");
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        // The length test comes before the subtraction: for a file named just "sync_", size() - 6
        // would wrap round and compare would throw.
        if (n.rfind("sync_", 0) == 0 && n.size() > 6 && n.compare(n.size() - 6, 6, ".track") == 0) found.insert(n);
    }
    closedir(dir);
    EXPECT_EQ(found, expectedFiles);
}

// The choreography as the show reads it: one of the seven effects at every row of the
// show, in the order of the time plan, and a visible frame everywhere.
TEST(ShowTracks, EveryRowShowsAnEffectAndAVisibleFrame) {
    SyncDevice* d = newDevice("data/sync");
    SyncTrack* fxnum = syncGetTrack(d, "fxnum");
    SyncTrack* effectBr = syncGetTrack(d, "effect br");
    SyncTrack* glowBr = syncGetTrack(d, "glow br");
    SyncTrack* camFov = syncGetTrack(d, "cam.fov");
    SyncTrack* camDist = syncGetTrack(d, "cam.dist");
    // Effect fx owns the patterns from firstPattern[fx - 1] up to, but not including,
    // firstPattern[fx], so the eighth entry is the end of the show: 80 * 64 = 5120 rows. Effect 2,
    // for example, runs from row 768 to just below 1536.
    const int firstPattern[8] = {0, 12, 24, 36, 48, 58, 70, 80};
    int previous = 1;
    // A quarter is exact in binary, so the sum never drifts and every whole row is hit, along with
    // three points between it and the next.
    for (double row = 0.0; row < 5120.0; row += 0.25) {
        int fx = (int)floor(syncTrackValue(fxnum, row));
        // These two checks also guard the table look-ups below: previous starts at 1, so fx stays
        // within 1..7 and both fx - 1 and fx are valid indices. A failed ASSERT leaves the test
        // before the table is read.
        ASSERT_GE(fx, previous) << "row " << row;
        ASSERT_LE(fx, 7) << "row " << row;
        ASSERT_GE(row, firstPattern[fx - 1] * 64.0) << "effect " << fx << " too early";
        ASSERT_LT(row, firstPattern[fx] * 64.0) << "effect " << fx << " too late";
        previous = fx;
        // Strictly positive at each sample, so a fade may come close to zero but must not reach
        // it.
        ASSERT_GT(syncTrackValue(effectBr, row), 0.0f) << "row " << row;
        ASSERT_GT(syncTrackValue(glowBr, row), 0.0f) << "row " << row;
        ASSERT_GT(syncTrackValue(camFov, row), 0.0f) << "row " << row;
        ASSERT_GT(syncTrackValue(camDist, row), 0.0f) << "row " << row;
    }
    EXPECT_EQ(previous, 7);
}
