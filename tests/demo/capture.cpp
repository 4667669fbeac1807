// Offline capture through the show's executable: repeatable frames, clear failures that
// never remove a file the run did not make, interrupts that keep a playable video, and the
// run options checked before anything loads.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

static int run(const std::string& arguments, const std::string& environment = "") {
    std::string command = environment + " SDL_VIDEODRIVER=offscreen " + VORN_EXECUTABLE + " " + arguments;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Capture, TwoCapturesOfTheSameRowsAreIdentical) {
    std::string a = testing::TempDir() + "vorn-frames-a", b = testing::TempDir() + "vorn-frames-b";
    const std::string options = " --rows 1200:1210 --size 64x36 --fps 10 2>/dev/null";
    // Frames of an earlier run must not count as this run's.
    std::system(("rm -rf '" + a + "' '" + b + "'").c_str());
    ASSERT_EQ(run("--frames " + a + options), 0);
    ASSERT_EQ(run("--frames " + b + options), 0);
    int frames = 0;
    for (int i = 0;; i++) {
        char name[32];
        snprintf(name, sizeof name, "/frame%06d.png", i);
        std::string first = slurp(a + name), second = slurp(b + name);
        if (first.empty()) break;
        EXPECT_EQ(first, second) << "frame " << i;
        frames++;
    }
    EXPECT_EQ(frames, 4);  // rows 1200 to 1210 are 51.72 s to 52.16 s: the moments 51.8 to 52.1 s
}

TEST(Capture, MissingFfmpegIsAClearErrorWithNoFileLeft) {
    std::string out = testing::TempDir() + "vorn-no-ffmpeg.mp4";
    std::remove(out.c_str());
    std::string log = testing::TempDir() + "vorn-no-ffmpeg.log";
    EXPECT_EQ(run("--capture " + out + " --rows 0:4 --size 64x36 2>" + log, "PATH=/nonexistent"), 2);
    EXPECT_NE(slurp(log).find("apt-get install ffmpeg"), std::string::npos) << slurp(log);
    EXPECT_TRUE(slurp(out).empty());
}

TEST(Capture, BadOptionValuesExitWithStatusTwo) {
    EXPECT_EQ(run("--capture x.mp4 --fps zero 2>/dev/null"), 2);
    EXPECT_EQ(run("--rows 5 2>/dev/null"), 2);
}

static bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Durations of the video and audio streams, as ffprobe reads them (-1 when missing).
static void streamDurations(const std::string& path, double* video, double* audio) {
    *video = *audio = -1;
    std::string command = "ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 '" + path + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    while (fgets(line, sizeof line, p)) {
        double d;
        if (sscanf(line, "video,%lf", &d) == 1) *video = d;
        if (sscanf(line, "audio,%lf", &d) == 1) *audio = d;
    }
    pclose(p);
}

// A project folder of its own: data/ holds links to the show's files, except for the files
// named in `copied` (real copies) and `left out`.
static std::string projectCopy(const std::string& name, const std::string& copied, const std::string& leftOut) {
    std::string root = testing::TempDir() + name;
    std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/data'").c_str());
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    DIR* d = opendir("data");
    EXPECT_NE(d, nullptr);
    while (dirent* e = readdir(d)) {
        std::string file = e->d_name;
        if (file == "." || file == ".." || file == leftOut) continue;
        std::string from = std::string(here) + "/data/" + file, to = root + "/data/" + file;
        if (file == copied) std::system(("cp '" + from + "' '" + to + "'").c_str());
        else EXPECT_EQ(symlink(from.c_str(), to.c_str()), 0);
    }
    closedir(d);
    return root;
}

TEST(Capture, RefusedOutputsAreLeftAsTheyWere) {
    std::string root = projectCopy("vorn-refused", "pormek_-_tiva_lune.mp3", "");
    std::string music = root + "/data/pormek_-_tiva_lune.mp3";
    long musicSize = (long)slurp(music).size();
    std::ofstream(root + "/notes") << "my notes";
    mkdir((root + "/folder").c_str(), 0777);
    struct Case {
        const char* output;
        const char* mentions;
    } cases[] = {
        {"notes", "no video extension"},
        {"data/pormek_-_tiva_lune.mp3", "data folder"},
        {"folder", "is a folder"},
        {"-notes.mp4", "starts with '-'"},
    };
    for (const auto& c : cases) {
        std::string log = root + "/log";
        EXPECT_EQ(run("--capture " + std::string(c.output) + " --rows 0:4 --size 64x36 --fps 5 2>" + log,
                      "cd '" + root + "' &&"),
                  2)
            << c.output;
        EXPECT_NE(slurp(log).find(c.mentions), std::string::npos) << slurp(log);
        // Refused before loading: no frame was rendered.
        EXPECT_EQ(slurp(log).find("frames"), std::string::npos) << slurp(log);
    }
    EXPECT_EQ(slurp(root + "/notes"), "my notes");
    EXPECT_EQ((long)slurp(music).size(), musicSize);
    EXPECT_TRUE(exists(root + "/folder"));
}

TEST(Capture, WriterFailuresGiveTheReasonAndKeepFilesNotMadeByTheRun) {
    std::string root = testing::TempDir() + "vorn-writer";
    std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/frames'").c_str());
    std::string log = root + "/log";
    // The video: ffmpeg cannot finish a file on a full device; its own last line is passed on.
    ASSERT_EQ(symlink("/dev/full", (root + "/full.mp4").c_str()), 0);
    EXPECT_EQ(run("--capture " + root + "/full.mp4 --rows 0:4 --size 64x36 --fps 5 2>" + log), 1);
    std::string text = slurp(log);
    EXPECT_NE(text.find("ffmpeg could not write '" + root + "/full.mp4': "), std::string::npos) << text;
    EXPECT_EQ(text.find("disk full?"), std::string::npos) << text;
    EXPECT_TRUE(exists(root + "/full.mp4"));  // it was there before the run

    // PNG frames: the file that could not be written and the system's reason, no partial file.
    ASSERT_EQ(symlink("/dev/full", (root + "/frames/frame000001.png").c_str()), 0);
    EXPECT_EQ(run("--frames " + root + "/frames --rows 0:20 --size 64x36 --fps 5 2>" + log), 1);
    text = slurp(log);
    EXPECT_NE(text.find("frame000001.png': No space left on device"), std::string::npos) << text;
    EXPECT_TRUE(exists(root + "/frames/frame000000.png"));
    EXPECT_FALSE(exists(root + "/frames/frame000001.png"));
    EXPECT_FALSE(exists(root + "/frames/frame000002.png"));
}

TEST(Capture, FatalReportEndsWithFailureAndNoVideo) {
    // A missing texture is a fatal report while loading.
    std::string root = projectCopy("vorn-fatal", "", "pallo.jpg");
    std::string log = root + "/log";
    EXPECT_EQ(run("--capture out.mp4 --rows 0:4 --size 64x36 --fps 5 2>" + log, "cd '" + root + "' &&"), 1);
    EXPECT_NE(slurp(log).find("pallo.jpg"), std::string::npos) << slurp(log);
    EXPECT_FALSE(exists(root + "/out.mp4"));
}

TEST(Capture, InterruptKeepsAPlayableVideoWithMatchingSound) {
    std::string out = testing::TempDir() + "vorn-interrupted.mp4", log = testing::TempDir() + "vorn-interrupted.log";
    std::remove(out.c_str());
    std::remove(log.c_str());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A process group of its own, as a shell gives a job: Ctrl+C goes to the whole group.
        setpgid(0, 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        freopen(log.c_str(), "w", stderr);
        execl(VORN_EXECUTABLE, "vorn", "--capture", out.c_str(), "--rows", "0:4000", "--size", "64x36", "--fps", "10",
              (char*)nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    // Wait for a few frames past loading, then interrupt the group as a terminal would.
    auto framesDone = [&]() {
        std::string text = slurp(log);
        size_t bar = text.rfind("] ");
        return bar == std::string::npos ? 0 : atoi(text.c_str() + bar + 2);
    };
    for (int i = 0; i < 1200 && framesDone() < 20; i++) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (framesDone() < 20) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "no frames in two minutes: " << slurp(log);
    }
    kill(-pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::string text = slurp(log);
    int frames = 0, minutes = -1, seconds = -1;
    const char* said = strstr(text.c_str(), "interrupted after ");
    ASSERT_NE(said, nullptr) << text;
    ASSERT_EQ(sscanf(said, "interrupted after %d frames (%d:%d of video)", &frames, &minutes, &seconds), 3) << said;
    EXPECT_NE(text.find("kept " + out), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);  // a log gets whole progress lines, not redraws
    EXPECT_LT(frames, 1724);  // stopped well before the end
    double video, audio;
    streamDurations(out, &video, &audio);
    EXPECT_NEAR(video, frames / 10.0, 0.001);
    EXPECT_NEAR(minutes * 60 + seconds, video, 0.5);
    EXPECT_NEAR(audio, video, 0.025);  // within one AAC frame
}

TEST(Capture, SoundLastsAsLongAsTheFramesToTheEndOfTheShow) {
    std::string out = testing::TempDir() + "vorn-end.mp4";
    std::remove(out.c_str());
    // Rows 5100 to 5120 are 219.83 s to 220.69 s: the 8 moments 219.9 to 220.6 s at 10 fps.
    ASSERT_EQ(run("--capture " + out + " --rows 5100:5120 --size 64x36 --fps 10 2>/dev/null"), 0);
    double video, audio;
    streamDurations(out, &video, &audio);
    EXPECT_NEAR(video, 0.8, 0.001);
    EXPECT_NEAR(audio, video, 0.025);
}

// The build names itself: `vorn --version` (status 0) and --help's first line say the number of
// VERSION and the commit, and a capture carries the same line as its comment.
TEST(Capture, TheVersionIsPrintedAndWrittenIntoTheVideo) {
    std::string number = slurp("VERSION");
    number = number.substr(0, number.find_first_of("\r\n"));
    ASSERT_FALSE(number.empty()) << "VERSION at the repository's root";
    std::string log = testing::TempDir() + "vorn-version.log";
    ASSERT_EQ(run("--version >" + log), 0);
    std::string line = slurp(log);
    EXPECT_EQ(line.rfind("vorn " + number, 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    ASSERT_EQ(run("--help >" + log), 0);
    EXPECT_EQ(slurp(log).rfind(line, 0), 0u) << "--help opens with the version";

    std::string out = testing::TempDir() + "vorn-version.mp4";
    std::remove(out.c_str());
    ASSERT_EQ(run("--capture " + out + " --rows 0:4 --size 64x36 --fps 5 2>/dev/null"), 0);
    std::string tags = testing::TempDir() + "vorn-version-tags.txt";
    std::system(("ffprobe -v error -show_entries format_tags=comment -of default=nw=1:nk=1 '" + out + "' >" + tags).c_str());
    EXPECT_EQ(slurp(tags), line);
}

TEST(Capture, RunsFromAnotherFolderAndNamesTheFoldersTriedWhenDataIsMissing) {
    std::string exe = VORN_EXECUTABLE;
    std::string folder = exe.substr(0, exe.rfind('/'));
    std::string frames = testing::TempDir() + "vorn-from-build";
    EXPECT_EQ(run("--frames " + frames + " --rows 0:3 --size 64x36 --fps 5 2>/dev/null", "cd '" + folder + "' &&"), 0);
    EXPECT_TRUE(exists(frames + "/frame000000.png"));

    // A copy of the program in a folder with no data/ anywhere near it.
    std::string lonely = testing::TempDir() + "vorn-lonely";
    std::system(("rm -rf '" + lonely + "' && mkdir -p '" + lonely + "/bin' && cp '" + exe + "' '" + lonely + "/bin/'")
                    .c_str());
    std::string log = lonely + "/log";
    std::string command = "cd '" + lonely + "' && SDL_VIDEODRIVER=offscreen bin/vorn --frames f 2>" + log;
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string text = slurp(log);
    EXPECT_NE(text.find("data/"), std::string::npos) << text;
    EXPECT_NE(text.find(lonely + ", " + lonely + "/bin"), std::string::npos) << text;
}

TEST(Capture, RunsWithoutADisplayNeedACapture) {
    std::string log = testing::TempDir() + "vorn-no-display.log";
    // No display at all: only a capture can run.
    EXPECT_EQ(run("--windowed 2>" + log, "env -u DISPLAY -u WAYLAND_DISPLAY"), 2);
    EXPECT_NE(slurp(log).find("no display: use --capture FILE.mp4 or --frames DIR"), std::string::npos) << slurp(log);
    // A display that is named but cannot be opened is named in the message.
    std::string command = std::string("env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97 XDG_RUNTIME_DIR=/nonexistent ") +
                          VORN_EXECUTABLE + " --windowed --no-dialog 2>" + log;
    int status = std::system(command.c_str());
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(slurp(log).find("DISPLAY=:97"), std::string::npos) << slurp(log);
}
