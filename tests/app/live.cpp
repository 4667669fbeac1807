// The live mode's machinery without a window: the track text edited between two frames,
// a broken edit, shader files rebuilt or refused, the section loop and the speed on the
// virtual clock, and a look at unchanged files that allocates nothing.
#include "app/live.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "base/constants.h"
#include "engine/shader.h"
#include "platform/audio/bass.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"
#include "tests/support/gl_context.h"

// Allocations made through operator new, counted while counting is on.
static std::atomic<int> allocations{0};
static std::atomic<bool> counting{false};
void* operator new(size_t size) {
    if (counting) allocations++;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string tempFolder(const char* name) {
    const char* base = getenv("TEST_TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp/") + name + "-" + std::to_string(getpid());
    EXPECT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    return folder;
}

// The show's track text with the value of the first "cam.rot" key (row 0) replaced.
std::string withFirstCamRot(const std::string& text, const char* value) {
    size_t track = text.find("track \"cam.rot\"");
    size_t line = text.find('\n', track) + 1;
    size_t end = text.find('\n', line);
    return text.substr(0, line) + "    0:0  " + value + "  linear" + text.substr(end);
}

}  // namespace

TEST(Live, TrackEditsReachEveryHandleAndBrokenOnesChangeNothing) {
    ReportCapture capture;
    registerTracks("data/sync");
    SyncTrack* camRot = trackCamRot;
    const float before = syncTrackValue(trackCamRot, 0.0);
    const float fxBefore = syncTrackValue(trackFxnum, 70 * 64.0);

    std::string path = tempFolder("live-tracks") + "/show.tracks";
    const std::string original = readText("tools/tracks/show.tracks");
    ASSERT_FALSE(original.empty());
    writeText(path, original);
    liveWatch(path.c_str());
    double now = 100;
    EXPECT_EQ(liveApplyChanges(now), 0) << "nothing changed since the watch began";

    struct Edit {
        const char* what;
        std::string text;
        float expected;        // cam.rot at row 0 afterwards
        const char* message;   // the start of the line printed, after the path
    };
    std::string broken = withFirstCamRot(original, "77");
    broken.insert(0, "garbage here\n");  // line 1
    std::string missing = withFirstCamRot(original, "88");
    missing.erase(missing.find("track \"glow br\""));  // the last track
    const Edit edits[] = {
        {"a new value", withFirstCamRot(original, "123.5"), 123.5f, " (54 tracks)"},
        {"a line the parser refuses", broken, 123.5f, ":1: "},
        {"a track left out", missing, 123.5f, ": track \"glow br\" is missing"},
        {"the edit undone", original, before, " (54 tracks)"},
    };
    for (const Edit& e : edits) {
        writeText(path, e.text);
        now += 0.1;
        EXPECT_EQ(liveApplyChanges(now), 0) << e.what << ": looked again within a quarter second";
        now += 0.25;
        EXPECT_EQ(liveApplyChanges(now), 1) << e.what;
        EXPECT_EQ(trackCamRot, camRot) << e.what << ": the handle stays";
        EXPECT_EQ(syncTrackValue(trackCamRot, 0.0), e.expected) << e.what;
        EXPECT_EQ(syncTrackValue(trackFxnum, 70 * 64.0), fxBefore) << e.what;
        std::string message = liveLastMessage();
        std::string expected = (std::string(e.message) == " (54 tracks)" ? "reloaded " : "") + path + e.message;
        EXPECT_EQ(message.substr(0, expected.size()), expected) << e.what;
    }
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

TEST(Live, LookingAtUnchangedFilesAllocatesNothing) {
    std::string path = tempFolder("live-quiet") + "/show.tracks";
    writeText(path, readText("tools/tracks/show.tracks"));
    liveWatch(path.c_str());
    allocations = 0;
    counting = true;
    int applied = 0;
    for (int i = 1; i <= 20; i++) applied += liveApplyChanges(1000.0 + i);
    counting = false;
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(allocations.load(), 0);
}

// The show's shader files copied to a folder of their own, where the test may break them.
TEST(Live, ShaderEditsRebuildTheirProgramsAndBrokenOnesKeepTheOld) {
    std::string folder = tempFolder("live-shaders");
    ASSERT_EQ(system(("mkdir -p '" + folder + "/data' && cp data/*.vs data/*.fs '" + folder + "/data/'").c_str()), 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    testInitGL(64, 36);
    ReportCapture capture;

    std::string names, error;
    ASSERT_EQ(vornReloadShaders("data/worm.fs", &names, &error), 1) << error;
    EXPECT_EQ(names, "worm");
    GLhandleARB worm = shaderWorm;
    EXPECT_NE(worm, 0u);
    EXPECT_EQ(vornReloadShaders("data/nothing.fs", &names, &error), -1);

    const std::string good = readText("data/worm.fs");
    writeText("data/worm.fs", good + "\nthis is not a shader;\n");
    EXPECT_EQ(vornReloadShaders("data/worm.fs", &names, &error), 0);
    EXPECT_EQ(error.rfind("data/worm.fs: ", 0), 0u) << error;
    EXPECT_NE(error.find("rror"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    // The line is the file's own (Mesa writes "0:line(column)").
    int brokenLine = (int)std::count(good.begin(), good.end(), '\n') + 2;
    EXPECT_NE(error.find(":" + std::to_string(brokenLine) + "("), std::string::npos) << error;
    EXPECT_EQ(shaderWorm, worm) << "the old program stays";

    writeText("data/worm.fs", good);
    ASSERT_EQ(vornReloadShaders("data/worm.fs", &names, &error), 1) << error;
    EXPECT_NE(shaderWorm, worm);
    EXPECT_GE(vornUniformLocation(shaderWorm, "t"), 0) << "uniforms are read for the new program";
    EXPECT_EQ(vornUniformLocation(worm, "t"), -1) << "the old program's table is gone";

    // A file shared by programs rebuilds each of them; "post" brings its grading variants.
    ASSERT_EQ(vornReloadShaders("data/basic.vs", &names, &error), 1) << error;
    EXPECT_EQ(names, "post, compose");
    for (GLhandleARB variant : shaderPostVariants) EXPECT_NE(variant, 0u);
    EXPECT_EQ(shaderPostVariants[3], shaderPost);
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

// On the virtual clock: past the out row the music is back at the in row; half speed plays
// half the rows in the same time.
TEST(Live, TheSectionLoopSeeksBackAndTheSpeedHalvesTheRows) {
    ReportCapture capture;  // the short fixture's music warns that it ends before the show
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    audioSetVirtualTime(0);
    musicOpenFile("tests/fixtures/tone.mp3");
    musicPlay();
    auto at = [](double row) { audioSetVirtualTime(row / ROWS_PER_SECOND); };
    at(10);
    liveSetLoopIn(10);
    liveSetLoopOut(20);
    at(19.5);
    liveKeepLoop();
    EXPECT_NEAR(musicRow(musicStream), 19.5 + ROW_BIAS, 1e-3) << "before the out row nothing moves";
    at(20.25);
    liveKeepLoop();
    EXPECT_NEAR(musicRow(musicStream), 10 + ROW_BIAS, 1e-3);
    liveClearLoop();

    liveSetSpeed(0.5);
    double row = musicRow(musicStream);
    audioSetVirtualTime(20.25 / ROWS_PER_SECOND + 1.0);
    EXPECT_NEAR(musicRow(musicStream) - row, ROWS_PER_SECOND / 2, 0.01);
    liveSetSpeed(0.1);
    EXPECT_EQ(liveSpeed(), 0.25);
    liveSetSpeed(4);
    EXPECT_EQ(liveSpeed(), 1.0);
    musicFree();
}
