// The capture's frame grid (the moments k / fps s that fall in a row range) and the ffmpeg
// command each kind of capture runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/version.h"
#include "app/options.h"

static RunOptions rows(int first, int last, int fps) {
    RunOptions o = vornDefaultOptions();
    o.rowFirst = first;
    o.rowLast = last;
    o.fps = fps;
    return o;
}

TEST(CaptureGrid, RowRangesHoldTheMomentsThatFallInThem) {
    struct Case {
        int first, last, fps;
        int firstMoment, endMoment;
    } cases[] = {
        {0, 5120, 25, 0, 5518},     // the whole show, as many frames as ever
        {1200, 1210, 10, 518, 522}, // 51.72 s to 52.16 s: the moments 51.8 to 52.1 s
        {116, 232, 5, 25, 50},      // 5 s and 10 s exactly: the first one in, the last one out
        {5119, 5120, 240, 52956, 52966},
    };
    for (const Case& c : cases) {
        RunOptions o = rows(c.first, c.last, c.fps);
        EXPECT_EQ(captureFirstMoment(&o), c.firstMoment) << c.first << ":" << c.last << " at " << c.fps;
        EXPECT_EQ(captureEndMoment(&o), c.endMoment) << c.first << ":" << c.last << " at " << c.fps;
        EXPECT_EQ(captureFrameCount(&o), c.endMoment - c.firstMoment);
    }
}

TEST(CaptureGrid, PartsSplitAtAnyRowShareNoFrameAndMissNone) {
    for (int fps : {1, 7, 24, 25, 30, 60, 144, 240}) {
        RunOptions whole = rows(100, 1300, fps);
        for (int cut = 101; cut < 1300; cut += 37) {
            RunOptions head = rows(100, cut, fps), tail = rows(cut, 1300, fps);
            EXPECT_EQ(captureEndMoment(&head), captureFirstMoment(&tail)) << fps << " fps, cut at " << cut;
            EXPECT_EQ(captureFrameCount(&head) + captureFrameCount(&tail), captureFrameCount(&whole));
            // The tail's first moment is at or after its first row; the one before it is not.
            int k = captureFirstMoment(&tail);
            EXPECT_GE(k * 116LL, (long long)cut * fps * 5) << fps << " fps, cut at " << cut;
            EXPECT_LT((k - 1) * 116LL, (long long)cut * fps * 5) << fps << " fps, cut at " << cut;
        }
    }
}

static std::string commandLine(const RunOptions& o) {
    CaptureCommand c;
    captureCommand(&o, "data/music.mp3", &c);
    std::string line;
    for (int i = 0; c.argv[i]; i++) line += std::string(" ") + c.argv[i];
    return line + " ";
}

TEST(CaptureCommand, SoundAndEncoderFollowTheRowsAndThePreset) {
    RunOptions o = rows(1200, 1210, 10);
    o.capture = "out.mp4";
    struct Case {
        const char* what;
        int preset, noAudio;
        const char* output;
        std::vector<const char*> has, hasNot;
    } cases[] = {
        // The music from the first frame's moment, as long as the four frames.
        {"default", CAPTURE_PRESET_NONE, 0, "out.mp4",
         {" -ss 51.800000 -t 0.400000 -i data/music.mp3 ", " -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p ",
          " -c:a aac -b:a 192k ", " -movflags +faststart "},
         {}},
        {"web", CAPTURE_PRESET_WEB, 0, "out.mp4",
         {" -preset slow -profile:v high -crf 18 -pix_fmt yuv420p ", " -c:a aac -b:a 320k "}, {"veryfast"}},
        {"archive", CAPTURE_PRESET_ARCHIVE, 0, "out.mkv", {" -c:v ffv1 ", " -g 1 ", " -c:a flac "},
         {"libx264", "-movflags", "aac"}},
        {"video alone", CAPTURE_PRESET_NONE, 1, "out.mp4", {" -an "}, {"music", " -ss ", " -c:a ", "-shortest"}},
    };
    for (const Case& c : cases) {
        o.preset = c.preset;
        o.noAudio = c.noAudio;
        o.capture = c.output;
        std::string line = commandLine(o);
        // The build named in the file's comment, and the file last.
        EXPECT_NE(line.find(std::string(" -metadata comment=") + vornVersionText + " "), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - strlen(c.output) - 2), std::string(" ") + c.output + " ") << line;
        for (const char* part : c.has) EXPECT_NE(line.find(part), std::string::npos) << c.what << ":" << line;
        for (const char* part : c.hasNot) EXPECT_EQ(line.find(part), std::string::npos) << c.what << ":" << line;
    }
}
