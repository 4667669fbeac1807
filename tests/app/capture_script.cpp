// scripts/capture: a capture rendered in chunks by GNU parallel and joined by ffmpeg has the
// frames and sound of one process; a chunk that fails twice fails the run with its reason; a
// machine of --hosts that does not answer stops it before any chunk; Ctrl+C stops every chunk;
// only a finished join replaces the output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/commands.h"

static std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

static std::string output(const std::string& command) { return testRunCommand(command).output; }

static int status(const std::string& command) {
    int s = std::system(command.c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

// A folder of its own for each test, emptied first.
static std::string folder(const std::string& name) {
    std::string dir = testing::TempDir() + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

// The script over the tests' build of the show.
static std::string script(const std::string& arguments, const std::string& environment = "") {
    return "SDL_VIDEODRIVER=offscreen VORN=" VORN_EXECUTABLE " " + environment + " scripts/capture " + arguments;
}

// How long a stream lasts, from its packets: the end of the last one to be shown.
static double duration(const std::string& path, const char* stream) {
    std::stringstream lines(output("ffprobe -v error -select_streams " + std::string(stream) +
                                   " -show_entries packet=pts_time,duration_time -of csv=p=0 '" + path + "'"));
    double end = 0;
    for (std::string line; std::getline(lines, line);) {
        double pts = 0, length = 0;
        if (sscanf(line.c_str(), "%lf,%lf", &pts, &length) == 2) end = std::max(end, pts + length);
    }
    return end;
}

// The decoded pictures' checksums, one a frame.
static std::vector<std::string> frameSums(const std::string& path) {
    std::stringstream lines(output("ffmpeg -v error -i '" + path + "' -map 0:v -f framemd5 - 2>/dev/null"));
    std::vector<std::string> sums;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(' ') + 1));
    return sums;
}

static double psnr(const std::string& a, const std::string& b) {
    std::string text = output("ffmpeg -hide_banner -nostats -i '" + a + "' -i '" + b +
                              "' -lavfi '[0:v][1:v]psnr' -f null - 2>&1");
    size_t at = text.find("average:");
    if (at == std::string::npos) return -1;
    return text.compare(at + 8, 3, "inf") == 0 ? INFINITY : atof(text.c_str() + at + 8);
}

// Rows 1000:1029 at 10 fps: twelve frames inside the model cloud, split 6 + 6 at row 1014.
static const char* const rows = "--rows 1000:1029 --fps 10 --size 64x36";

TEST(CaptureScript, TwoChunksJoinToTheFramesAndSoundOfOneProcess) {
    struct Case {
        const char* preset;
        const char* extension;
        double leastPsnr;  // lossless: the very frames
    } cases[] = {{"", "mp4", 32}, {"--preset archive", "mkv", INFINITY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        std::string dir = folder(std::string("vorn-script-join-") + c.extension);
        std::string one = dir + "/one." + c.extension, joined = dir + "/joined." + c.extension;
        ASSERT_EQ(status(std::string("SDL_VIDEODRIVER=offscreen " VORN_EXECUTABLE " --capture ") + one + " " + rows +
                         " " + c.preset + " 2>/dev/null"),
                  0);
        std::string log = dir + "/log";
        ASSERT_EQ(status(script(std::string("--jobs 2 --chunks 2 ") + rows + " " + c.preset + " " + joined + " 2>" + log)),
                  0)
            << slurp(log);
        EXPECT_NE(slurp(log).find("in 2 chunks"), std::string::npos) << slurp(log);

        std::vector<std::string> a = frameSums(one), b = frameSums(joined);
        EXPECT_EQ(a.size(), 12u);
        EXPECT_EQ(b.size(), a.size());
        EXPECT_GE(psnr(one, joined), c.leastPsnr);
        double frame = 0.1;
        EXPECT_NEAR(duration(joined, "v:0"), 1.2, 0.001);
        EXPECT_NEAR(duration(joined, "a:0"), duration(one, "a:0"), frame);
        EXPECT_NEAR(duration(joined, "a:0"), duration(joined, "v:0"), frame);
        // Nothing of the run is left beside the video.
        EXPECT_EQ(output("ls -A '" + dir + "'"), "joined." + std::string(c.extension) + "\nlog\none." + c.extension + "\n");
    }
}

TEST(CaptureScript, AChunkThatFailsTwiceFailsTheRunWithItsReason) {
    std::string dir = folder("vorn-script-fail");
    // The show through a wrapper that counts its runs.
    std::string wrapper = dir + "/vorn", runs = dir + "/runs";
    std::ofstream(wrapper) << "#!/bin/sh\necho \"$*\" >>'" << runs << "'\nexec " VORN_EXECUTABLE " \"$@\"\n";
    chmod(wrapper.c_str(), 0755);
    std::string out = dir + "/show.mp4", log = dir + "/log";
    std::ofstream(out) << "the user's video";
    // Row 1020 lies in the second chunk (rows 1014:1029).
    int s = status("SDL_VIDEODRIVER=offscreen VORN=" + wrapper + " VORN_FAIL_AT_ROW=1020 scripts/capture --jobs 2 --chunks 2 " +
                   rows + " " + out + " 2>" + log);
    std::string text = slurp(log);
    EXPECT_EQ(s, 1) << text;
    EXPECT_NE(text.find("chunk 2 of 2 (rows 1014:1029) failed twice: "), std::string::npos) << text;
    EXPECT_NE(text.find("A fatal error forced at row 1020"), std::string::npos) << text;
    std::string ran = slurp(runs);
    size_t tries = 0;
    for (size_t at = ran.find("--rows 1014:1029"); at != std::string::npos; at = ran.find("--rows 1014:1029", at + 1))
        tries++;
    EXPECT_EQ(tries, 2u) << ran;
    EXPECT_EQ(slurp(out), "the user's video");
    EXPECT_EQ(output("ls -A '" + dir + "'"), "log\nruns\nshow.mp4\nvorn\n");
}

// Before the first chunk every other machine is asked over ssh for the build and rsync: one that
// does not answer stops the run as a failure naming it (not as an interruption), and the output
// is left as it was.
TEST(CaptureScript, AMachineThatDoesNotAnswerStopsTheRunBeforeAnyChunk) {
    std::string dir = folder("vorn-script-hosts");
    std::string hosts = dir + "/machines", out = dir + "/show.mp4", log = dir + "/log";
    std::ofstream(hosts) << ":\n# a comment\n2/nosuchmachine.invalid\n";
    std::ofstream(out) << "the user's video";
    int s = status(script("--hosts " + hosts + " " + rows + " " + out + " 2>" + log));
    std::string text = slurp(log);
    EXPECT_EQ(s, 1) << text;
    EXPECT_NE(text.find("the machine 'nosuchmachine.invalid' does not answer over ssh"), std::string::npos) << text;
    EXPECT_EQ(text.find("interrupted"), std::string::npos) << text;
    EXPECT_EQ(slurp(out), "the user's video");
    EXPECT_EQ(output("ls -A '" + dir + "'"), "log\nmachines\nshow.mp4\n") << "nothing of the run is left";
}

TEST(CaptureScript, InterruptStopsEveryChunkAndKeepsNothing) {
    std::string dir = folder("vorn-script-interrupt");
    std::string out = dir + "/show.mp4", log = dir + "/log";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A process group of its own, as a shell gives a job: Ctrl+C goes to the whole group.
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c",
              ("exec env " + script("--jobs 2 --chunks 2 --rows 1000:1400 --fps 10 --size 64x36 " + out) + " 2>" + log).c_str(),
              (char*)nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    // Wait until both chunks render, then press Ctrl+C.
    auto rendering = [&]() { return output("cat '" + dir + "'/.vorn-capture.*/*.log 2>/dev/null | grep -c 'rendering with'"); };
    for (int i = 0; i < 600 && atoi(rendering().c_str()) < 2; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(atoi(rendering().c_str()), 2) << slurp(log);
    // The chunks' files are named for the run's work folder.
    std::string work = output("cd '" + dir + "' && ls -d .vorn-capture.*");
    std::string chunkName = work.substr(1, work.find('\n') - 1);
    kill(-pid, SIGINT);
    int s = 0;
    waitpid(pid, &s, 0);
    ASSERT_TRUE(WIFEXITED(s)) << "signal " << WTERMSIG(s) << "\n" << slurp(log);
    EXPECT_EQ(WEXITSTATUS(s), 130) << slurp(log);
    EXPECT_NE(slurp(log).find("interrupted; nothing written"), std::string::npos) << slurp(log);
    EXPECT_EQ(output("ls -A '" + dir + "'"), "log\n");
    // (a bracket keeps the pattern from matching the shell that runs pgrep)
    EXPECT_EQ(output("pgrep -f '[" + chunkName.substr(0, 1) + "]" + chunkName.substr(1) + "'"), "") << chunkName;
}
