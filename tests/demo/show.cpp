// The whole show end to end: captured from its first to its last row at a tiny size, every
// effect's stretch must show pictures (not black, not one colour) that change with time, the
// GL error watch sees no error on the way, and captures of parts have the whole's frames.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "show/registry.h"
#include "sync/data.h"
#include "sync/track.h"

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

static uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads the PNG files the capture writes: 8-bit RGBA, filter 0 on every row.
static bool readFrame(const std::string& path, Frame* frame) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string file = s.str();
    const unsigned char* p = (const unsigned char*)file.data();
    if (file.size() < 8) return false;
    std::vector<unsigned char> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = be32(p + at);
        std::string type(file, at + 4, 4);
        if (type == "IHDR") frame->width = (int)be32(p + at + 8), frame->height = (int)be32(p + at + 12);
        if (type == "IDAT") packed.insert(packed.end(), p + at + 8, p + at + 8 + length);
        at += 12 + length;
    }
    size_t stride = (size_t)frame->width * 4;
    std::vector<unsigned char> raw((stride + 1) * frame->height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK) return false;
    frame->rgba.clear();
    for (int y = 0; y < frame->height; y++)
        frame->rgba.insert(frame->rgba.end(), raw.begin() + (stride + 1) * y + 1, raw.begin() + (stride + 1) * (y + 1));
    return true;
}

static double meanBrightness(const Frame& f) {
    double sum = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
    return sum / (f.rgba.size() / 4) / 3;
}

static size_t colours(const Frame& f) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < f.rgba.size(); i += 4)
        seen.insert((uint32_t)f.rgba[i] << 16 | f.rgba[i + 1] << 8 | f.rgba[i + 2]);
    return seen.size();
}

static double difference(const Frame& a, const Frame& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i++) sum += std::fabs((double)a.rgba[i] - b.rgba[i]);
    return sum / a.rgba.size();
}

// Share of pixels clipped to white (every channel 250 or more).
static double clipped(const Frame& f) {
    size_t white = 0;
    for (size_t i = 0; i < f.rgba.size(); i += 4) white += f.rgba[i] >= 250 && f.rgba[i + 1] >= 250 && f.rgba[i + 2] >= 250;
    return (double)white / (f.rgba.size() / 4);
}

// Captures rows (all when empty) at fps into a fresh folder; false when the show fails. With an
// errors file, the GL error watch is on and standard error goes there.
static bool capture(const std::string& dir, int fps, const std::string& rows, const std::string& errors = "") {
    std::string command = std::string("rm -rf ") + dir + " && SDL_VIDEODRIVER=offscreen " +
                          (errors.empty() ? "" : "VORN_GL_DEBUG=1 ") + VORN_EXECUTABLE + " --frames " + dir +
                          " --size 96x54 --fps " + std::to_string(fps) + (rows.empty() ? "" : " --rows " + rows) +
                          " 2>" + (errors.empty() ? "/dev/null" : errors);
    int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The largest difference of a channel between two frames, in 1/255 steps.
static int largestDifference(const Frame& a, const Frame& b) {
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i++)
        largest = std::max(largest, std::abs((int)a.rgba[i] - (int)b.rgba[i]));
    return largest;
}

TEST(Show, EveryEffectShowsChangingPicturesFromStartToEndAndPartsHaveTheSameFrames) {
    const int fps = 1;
    std::string dir = testing::TempDir() + "vorn-whole-show";
    std::string errors = testing::TempDir() + "vorn-whole-show.stderr";
    // With the GL error watch on: the whole show makes no GL error.
    ASSERT_TRUE(capture(dir, fps, "", errors));
    std::ifstream errorFile(errors);
    std::stringstream errorText;
    errorText << errorFile.rdbuf();
    EXPECT_NE(errorText.str().find("GL debug (KHR_debug): 0 distinct errors"), std::string::npos) << errorText.str();
    EXPECT_EQ(errorText.str().find("GL error:"), std::string::npos) << errorText.str();

    // Which effect each frame shows, from the committed "fxnum" track.
    SyncDevice* device = syncCreateDevice("data/sync");
    SyncTrack* fxnum = syncGetTrack(device, "fxnum");
    std::vector<Frame> byEffect[8];
    int frames = 0;
    for (;; frames++) {
        char name[32];
        snprintf(name, sizeof name, "/frame%06d.png", frames);
        Frame frame;
        if (!readFrame(dir + name, &frame)) break;
        double row = (double)frames / fps * 23.2 + 0.001;
        int fx = (int)std::floor(syncTrackValue(fxnum, row));
        if (fx >= 1 && fx <= 7) byEffect[fx].push_back(frame);
    }
    EXPECT_EQ(frames, (int)std::ceil(5120 / 23.2 * fps));  // the run ends at pattern 80

    for (int fx = 1; fx <= 7; fx++) {
        const std::vector<Frame>& shots = byEffect[fx];
        ASSERT_GE(shots.size(), 3u) << "effect " << fx;
        int lit = 0, varied = 0;
        double change = 0;
        for (size_t i = 0; i < shots.size(); i++) {
            lit += meanBrightness(shots[i]) > 6;
            varied += colours(shots[i]) > 40;
            if (i > 0) change = std::max(change, difference(shots[i], shots[i - 1]));
        }
        EXPECT_GE(lit * 2, (int)shots.size()) << "effect " << fx << ": most frames should not be black";
        EXPECT_GE(varied * 2, (int)shots.size()) << "effect " << fx << ": most frames should not be flat";
        EXPECT_GT(change, 2.0) << "effect " << fx << ": the picture should change with time";
    }

    // A part starts from what the whole carries to its first moment (the clouds' positions and
    // frame steps, the random draws): its frames are the whole's at the same moments. Inside the
    // model cloud; inside the noise cloud and across its change to the worm; in the relief. The
    // parts share the whole's capture, the costly half of the comparison.
    for (const char* rows : {"1380:1400", "3650:3760", "4900:4930"}) {
        SCOPED_TRACE(rows);
        std::string part = dir + "-part";
        ASSERT_TRUE(capture(part, fps, rows));
        int first = (atoi(rows) * fps * 5 + 115) / 116;  // the whole's frame at the part's first moment
        int compared = 0;
        for (;; compared++) {
            char name[32], wholeName[32];
            snprintf(name, sizeof name, "/frame%06d.png", compared);
            snprintf(wholeName, sizeof wholeName, "/frame%06d.png", first + compared);
            Frame a, b;
            if (!readFrame(part + name, &a)) break;
            ASSERT_TRUE(readFrame(dir + wholeName, &b)) << wholeName;
            EXPECT_EQ(largestDifference(a, b), 0) << "the part's frame " << compared << " is not the whole's "
                                                 << first + compared;
        }
        EXPECT_GT(compared, 0);
    }
}

TEST(Show, ParticleCloudsMoveFrameByFrameAtTwentyFiveFramesASecond) {
    // At a video frame rate the clouds' positions carry over from frame to frame: each frame
    // must move on from the one before, without the cloud blowing out to white.
    struct Stretch {
        const char* rows;
        int effect;
    };
    const Stretch stretches[] = {{"1000:1040", 2}, {"3300:3318", 5}};
    SyncDevice* device = syncCreateDevice("data/sync");
    SyncTrack* fxnum = syncGetTrack(device, "fxnum");
    for (const Stretch& stretch : stretches) {
        SCOPED_TRACE(stretch.rows);
        std::string dir = testing::TempDir() + "vorn-particles-" + std::to_string(stretch.effect);
        ASSERT_TRUE(capture(dir, 25, stretch.rows));
        int first = atoi(stretch.rows);
        std::vector<Frame> shots;
        for (;;) {
            char name[32];
            snprintf(name, sizeof name, "/frame%06d.png", (int)shots.size());
            Frame frame;
            if (!readFrame(dir + name, &frame)) break;
            double row = first + shots.size() / 25.0 * 23.2 + 0.001;
            EXPECT_EQ((int)std::floor(syncTrackValue(fxnum, row)), stretch.effect);
            shots.push_back(frame);
        }
        ASSERT_GE(shots.size(), 15u);
        for (size_t i = 0; i < shots.size(); i++) {
            EXPECT_GT(meanBrightness(shots[i]), 6) << "frame " << i;
            EXPECT_GT(colours(shots[i]), 40u) << "frame " << i;
            EXPECT_LE(clipped(shots[i]), 0.03) << "frame " << i;
            if (i > 0) {
                EXPECT_GT(difference(shots[i], shots[i - 1]), 0.2) << "frame " << i << " did not move on";
            }
        }
    }
}
