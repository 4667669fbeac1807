// Offline capture through the show's executable: repeatable frames, and clear failures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
    EXPECT_EQ(frames, 5);  // 10 rows at 23.2 rows a second, 10 frames a second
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
