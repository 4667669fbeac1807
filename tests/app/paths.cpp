// The data folder lookup and the check of a capture's output, on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/paths.h"

static void writeFile(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text, f);
    fclose(f);
}

TEST(Paths, OutputsThatAreRefusedOrOverwritten) {
    std::string root = testing::TempDir() + "vorn-paths";
    std::string data = root + "/data";
    mkdir(root.c_str(), 0777);
    mkdir(data.c_str(), 0777);
    mkdir((root + "/folder").c_str(), 0777);
    writeFile(root + "/notes", "notes");
    writeFile(root + "/old.mp4", "old");
    writeFile(data + "/tune.mp3", "music");
    writeFile(data + "/clip.mp4", "an input with a video name");
    symlink("/dev/full", (root + "/device.mp4").c_str());
    struct Case {
        std::string path;
        int frames;      // --frames instead of --capture
        int status;
        int preset;
        int exists;
        const char* mentions;
    } cases[] = {
        {root + "/new.mp4", 0, 0, 0, 0, ""},
        {root + "/new.MKV", 0, 0, 0, 0, ""},
        {root + "/old.mp4", 0, 0, 0, 1, "will be overwritten"},
        {root + "/device.mp4", 0, 0, 0, 1, ""},
        {root + "/notes", 0, 2, 0, 1, "no video extension"},
        {root + "/video.mp3", 0, 2, 0, 0, "no video extension"},
        {root + "/.mp4", 0, 2, 0, 0, "no video extension"},
        {data + "/tune.mp3", 0, 2, 0, 1, "data folder"},
        {data + "/clip.mp4", 0, 2, 0, 1, "data folder"},
        {root + "/folder", 0, 2, 0, 1, "is a folder"},
        {root + "/missing/x.mp4", 0, 2, 0, 0, "does not exist"},
        {"-y.mp4", 0, 2, 0, 0, "starts with '-'"},
        {"", 0, 2, 0, 0, "empty"},
        {root + "/folder", 1, 0, 0, 1, ""},
        {root + "/frames-new", 1, 0, 0, 0, ""},
        {root + "/notes", 1, 2, 0, 1, "is a file"},
        // Lossless FFV1 and FLAC go in Matroska only.
        {root + "/new.mkv", 0, 0, CAPTURE_PRESET_ARCHIVE, 0, ""},
        {root + "/new.mp4", 0, 2, CAPTURE_PRESET_ARCHIVE, 0, "name the video .mkv"},
        {root + "/new.mp4", 0, 0, CAPTURE_PRESET_WEB, 0, ""},
    };
    for (const auto& c : cases) {
        RunOptions o = vornDefaultOptions();
        (c.frames ? o.frames : o.capture) = c.path.c_str();
        o.preset = c.preset;
        OutputCheck check = vornCheckOutput(&o, root.c_str());
        EXPECT_EQ(check.status, c.status) << c.path << ": " << check.message;
        if (c.status == 0) {
            EXPECT_EQ(check.exists, c.exists) << c.path;
        }
        EXPECT_NE(std::string(check.message).find(c.mentions), std::string::npos) << check.message;
        if (c.status) {
            EXPECT_NE(std::string(check.message).find(c.frames ? "--frames" : "--capture"), std::string::npos);
        }
    }
    // A refusal touches nothing.
    struct stat st;
    EXPECT_EQ(stat((root + "/notes").c_str(), &st), 0);
    EXPECT_EQ(stat((data + "/tune.mp3").c_str(), &st), 0);
    EXPECT_EQ(stat((root + "/folder").c_str(), &st), 0);
}

TEST(Paths, DataFolderIsFoundOrTheFoldersTriedAreNamed) {
    char found[4096], tried[4096] = "";
    // The tests run in the source tree, which holds data/.
    ASSERT_TRUE(vornFindDataFolder(found, sizeof found, tried, sizeof tried));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(found), std::string(here));

    // From a folder without data/, the executable's folder is tried next and then the one above.
    std::string empty = testing::TempDir() + "vorn-no-data";
    mkdir(empty.c_str(), 0777);
    ASSERT_EQ(chdir(empty.c_str()), 0);
    int ok = vornFindDataFolder(found, sizeof found, tried, sizeof tried);
    ASSERT_EQ(chdir(here), 0);
    EXPECT_FALSE(ok);  // the test program's folder (build/tests) and build/ have no data/
    EXPECT_NE(std::string(tried).find("vorn-no-data"), std::string::npos) << tried;
    EXPECT_NE(std::string(tried).find("/tests"), std::string::npos) << tried;
    // All three are named, although the one above is a prefix of the program's folder.
    EXPECT_EQ(std::count(tried, tried + strlen(tried), ','), 2) << tried;
}
