// Run options: parsing, rejection of bad values, and the display settings they choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "tests/support/gl_context.h"

static int parse(std::vector<const char*> args, RunOptions* o, std::string* error) {
    args.insert(args.begin(), "vorn");
    char buffer[512] = "";
    int r = vornParseOptions((int)args.size(), args.data(), o, buffer, sizeof buffer);
    *error = buffer;
    return r;
}

TEST(Options, AcceptedValues) {
    RunOptions o;
    std::string error;
    ASSERT_EQ(parse({"--windowed", "--mode", "1280x720", "--aspect", "16:10", "--aa", "--loop", "--no-dialog",
                     "--no-vsync", "--start-row", "640", "--fps", "30", "--size", "320x180", "--rows", "64:128",
                     "--frames", "out"},
                    &o, &error),
              VORN_OPTIONS_OK)
        << error;
    EXPECT_EQ(o.fullscreen, 0);
    EXPECT_EQ(o.modeWidth, 1280);
    EXPECT_EQ(o.modeHeight, 720);
    EXPECT_EQ(o.aspect, 1);
    EXPECT_EQ(o.antialias, 1);
    EXPECT_EQ(o.loop, 1);
    EXPECT_EQ(o.noDialog, 1);
    EXPECT_EQ(o.noVsync, 1);
    EXPECT_DOUBLE_EQ(o.startRow, 640);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.sizeWidth, 320);
    EXPECT_EQ(o.rowFirst, 64);
    EXPECT_EQ(o.rowLast, 128);
    EXPECT_STREQ(o.frames, "out");
}

TEST(Options, BadValuesNameTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--aspect", "5:4"}, "--aspect"},     {{"--mode", "big"}, "--mode"},   {{"--mode"}, "--mode"},
        {{"--fps", "0"}, "--fps"},             {{"--rows", "9:3"}, "--rows"},   {{"--start-row", "-1"}, "--start-row"},
        {{"--size", "10x"}, "--size"},         {{"--bogus"}, "--bogus"},
        {{"--capture", "a.mp4", "--frames", "d"}, "--capture"},
    };
    for (const auto& c : cases) {
        RunOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, &o, &error), VORN_OPTIONS_ERROR) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(Options, ModeFilterAndAspectChoice) {
    PlatformDisplayMode m = {"D", 1920, 1080, 32, 60};
    EXPECT_TRUE(vornModeAcceptable(&m, 0));
    m.bitsPerPixel = 16;
    EXPECT_FALSE(vornModeAcceptable(&m, 1));
    m = {"D", 2560, 1440, 32, 60};
    EXPECT_FALSE(vornModeAcceptable(&m, 0));
    EXPECT_TRUE(vornModeAcceptable(&m, 1));
    m = {"D", 640, 359, 32, 60};
    EXPECT_FALSE(vornModeAcceptable(&m, 0));
    EXPECT_EQ(vornNearestAspect(1024, 768), 0);
    EXPECT_EQ(vornNearestAspect(1280, 800), 1);
    EXPECT_EQ(vornNearestAspect(1920, 1080), 2);
}

TEST(Options, SettingsPickTheRequestedMode) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platformInit());
    RunOptions o = vornDefaultOptions();
    o.modeWidth = 1024;
    o.modeHeight = 768;
    o.fullscreen = 0;
    DisplaySettings s = {};
    char error[256];
    ASSERT_TRUE(vornSettingsFromOptions(&o, &s, error, sizeof error)) << error;
    PlatformDisplayMode m;
    ASSERT_TRUE(platformGetDisplayMode(s.modeNumber, &m));
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(s.fullscreen, 0);
    EXPECT_FLOAT_EQ(s.aspectScale, 0.75f);

    o.modeWidth = 1000;
    EXPECT_FALSE(vornSettingsFromOptions(&o, &s, error, sizeof error));
    EXPECT_NE(std::string(error).find("1024x768"), std::string::npos) << error;
}
