// Run options: parsing, rejection of bad values, and the display settings they choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "app/state.h"
#include "tests/support/gl_context.h"

static int parse(std::vector<const char*> args, RunOptions* o, std::string* error) {
    args.insert(args.begin(), "vorn");
    // The buffer starts empty, so the copied error is an empty string when the parser writes
    // nothing.
    char buffer[512] = "";
    int r = vornParseOptions((int)args.size(), args.data(), o, buffer, sizeof buffer);
    *error = buffer;
    return r;
}

TEST(Options, AcceptedValues) {
    RunOptions o;
    std::string error;
    // Options that a frame export ignores are still parsed and stored, and the status is OK; at
    // most they lead to warnings, which are tested further down.
    ASSERT_EQ(parse({"--windowed", "--mode", "1280x720", "--aspect", "16:10", "--aa", "--loop", "--no-dialog",
                     "--no-vsync", "--start-row", "640", "--paused", "--fps", "30", "--size", "320x180", "--rows", "64:128",
                     "--frames", "out"},
                    &o, &error),
              VORN_OPTIONS_OK)
        << error;
    EXPECT_EQ(o.fullscreen, 0);
    EXPECT_EQ(o.modeWidth, 1280);
    EXPECT_EQ(o.modeHeight, 720);
    // The aspect is stored as an index, 0 for 4:3, 1 for 16:10 and 2 for 16:9, the numbering that
    // vornNearestAspect returns too.
    EXPECT_EQ(o.aspect, 1);
    EXPECT_EQ(o.antialias, 1);
    EXPECT_EQ(o.loop, 1);
    EXPECT_EQ(o.noDialog, 1);
    EXPECT_EQ(o.noVsync, 1);
    EXPECT_DOUBLE_EQ(o.startRow, 640);
    EXPECT_EQ(o.paused, 1);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.sizeWidth, 320);
    EXPECT_EQ(o.rowFirst, 64);
    EXPECT_EQ(o.rowLast, 128);
    EXPECT_STREQ(o.frames, "out");
}

TEST(Options, BadValuesNameTheOption) {
    // Each row breaks one rule and names the option the error must mention. In the overflow row,
    // 4294967296:4294967300 cut to 32 bits would become 0:4, a valid range, so its refusal proves
    // the numbers are checked before any narrowing. For rows, 5120 is the highest end, yet already
    // too high as a start row, and 10:10 is refused because it spans nothing.
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--aspect", "5:4"}, "--aspect"},     {{"--mode", "big"}, "--mode"},   {{"--mode"}, "--mode"},
        {{"--fps", "0"}, "--fps"},             {{"--rows", "9:3"}, "--rows"},   {{"--start-row", "-1"}, "--start-row"},
        {{"--size", "10x"}, "--size"},         {{"--bogus"}, "--bogus"},
        {{"--capture", "a.mp4", "--frames", "d"}, "--capture"},
        // Sizes the encoder and the framebuffers can take: even sides of at least 16.
        {{"--size", "1x1"}, "--size"},         {{"--size", "15x16"}, "--size"}, {{"--size", "640x361"}, "--size"},
        {{"--size", "16x16384000000"}, "--size"}, {{"--mode", "8x8"}, "--mode"},
        // Row ranges inside the show, read without overflow.
        {{"--rows", "0:99999999999"}, "--rows"}, {{"--rows", "0:5121"}, "--rows"}, {{"--rows", "-1:10"}, "--rows"},
        {{"--rows", "10:10"}, "--rows"},        {{"--rows", "4294967296:4294967300"}, "--rows"},
        {{"--rows", "1:2:3"}, "--rows"},        {{"--start-row", "5120"}, "--start-row"},
        {{"--fps", "99999999999"}, "--fps"},     {{"--preset", "youtube"}, "--preset"}, {{"--preset"}, "--preset"},
        // A value that is itself an option is a forgotten value.
        {{"--capture", "--aa"}, "--aa"},        {{"--frames", "--size", "64x36"}, "--frames"},
        {{"--mode", "--windowed"}, "--mode"},
        // The live mode needs a display and edits what a capture would render.
        {{"--live", "--capture", "a.mp4"}, "--capture"}, {{"--frames", "d", "--live"}, "--frames"},
        {{"--live", "--tracks"}, "--tracks"},
    };
    for (const auto& c : cases) {
        RunOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, &o, &error), VORN_OPTIONS_ERROR) << c.mentions;
        // The status alone could come from some other complaint; finding the option's name ties
        // the refusal to the intended cause.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(Options, PresetsSetSizeAndRateThatExplicitValuesOverride) {
    // An explicit value replaces only its own part of the preset: 64x36 still runs at the preset's
    // 60 fps, and 25 fps keeps 1920x1080. Without a preset the size is 1280x720.
    struct Case {
        std::vector<const char*> args;
        int preset, width, height, fps;
    } cases[] = {
        {{"--capture", "a.mp4", "--preset", "web"}, CAPTURE_PRESET_WEB, 1920, 1080, 60},
        {{"--capture", "a.mkv", "--preset", "archive"}, CAPTURE_PRESET_ARCHIVE, 1920, 1080, 60},
        // --size and --fps win before or after the preset.
        {{"--size", "64x36", "--capture", "a.mp4", "--preset", "web"}, CAPTURE_PRESET_WEB, 64, 36, 60},
        {{"--preset", "web", "--fps", "25", "--capture", "a.mp4"}, CAPTURE_PRESET_WEB, 1920, 1080, 25},
        {{"--capture", "a.mp4", "--fps", "30"}, CAPTURE_PRESET_NONE, 1280, 720, 30},
    };
    for (const auto& c : cases) {
        RunOptions o;
        std::string error;
        ASSERT_EQ(parse(c.args, &o, &error), VORN_OPTIONS_OK) << error;
        EXPECT_EQ(o.preset, c.preset);
        EXPECT_EQ(o.sizeWidth, c.width);
        EXPECT_EQ(o.sizeHeight, c.height);
        EXPECT_EQ(o.fps, c.fps);
        // None of these combinations may warn, not even those where an explicit value overrides
        // the preset.
        EXPECT_STREQ(o.warnings, "");
    }
    // Sound is a video's only: without a capture --no-audio is said to be ignored.
    RunOptions o;
    std::string error;
    ASSERT_EQ(parse({"--capture", "a.mp4", "--no-audio"}, &o, &error), VORN_OPTIONS_OK);
    EXPECT_EQ(o.noAudio, 1);
    // An option that has no effect does not fail the run: the status stays OK and the remark goes
    // to o.warnings.
    ASSERT_EQ(parse({"--frames", "d", "--no-audio"}, &o, &error), VORN_OPTIONS_OK);
    EXPECT_NE(std::string(o.warnings).find("--no-audio applies only to --capture"), std::string::npos) << o.warnings;
    // Earlier calls put a capture and a frames folder through this same o. The warning can appear
    // only if they no longer count, so a parse must not build on what o held before.
    ASSERT_EQ(parse({"--windowed", "--preset", "web"}, &o, &error), VORN_OPTIONS_OK);
    EXPECT_NE(std::string(o.warnings).find("--preset applies only to --capture and --frames"), std::string::npos);
}

TEST(Options, LimitsAreAccepted) {
    RunOptions o;
    std::string error;
    // These are the smallest size and the widest row range. The leading "./" lets a file name
    // begin with a dash without being taken for a forgotten value.
    ASSERT_EQ(parse({"--size", "16x16", "--rows", "0:5120", "--capture", "./-x.mp4"}, &o, &error), VORN_OPTIONS_OK)
        << error;
    EXPECT_EQ(o.sizeWidth, 16);
    EXPECT_EQ(o.rowLast, 5120);
    // 5119 is the last row to start from, one below the refused 5120. The odd 17x33 shows that the
    // rule of even sides holds for --size but not for --mode.
    ASSERT_EQ(parse({"--start-row", "5119", "--mode", "17x33"}, &o, &error), VORN_OPTIONS_OK) << error;
    EXPECT_EQ(o.modeWidth, 17);
}

TEST(Options, IgnoredAndRepeatedOptionsWarnOnceEach) {
    // An empty list means that no warning at all may appear. --tracks warns on its own but not
    // together with --live, and --fps, --size and --rows warn only when nothing is being captured.
    struct Case {
        std::vector<const char*> args;
        std::vector<const char*> warned;  // each must be named on a line of its own
    } cases[] = {
        {{"--capture", "a.mp4", "--start-row", "9", "--mode", "800x600", "--aspect", "4:3", "--windowed", "--aa"},
         {"--start-row", "--mode", "--aspect", "--windowed", "--aa"}},
        {{"--frames", "d", "--loop", "--no-dialog", "--paused"}, {"--loop", "--no-dialog", "--paused"}},
        {{"--windowed", "--fps", "30", "--size", "64x36", "--rows", "0:9"}, {"--fps", "--size", "--rows"}},
        {{"--fps", "25", "--capture", "a.mp4", "--fps", "30"}, {"more than once"}},
        {{"--capture", "a.mp4", "--size", "64x36", "--fps", "30", "--rows", "0:9"}, {}},
        {{"--windowed", "--mode", "800x600", "--aa", "--loop"}, {}},
        {{"--tracks", "t.tracks"}, {"--tracks"}},
        {{"--live", "--tracks", "t.tracks", "--windowed"}, {}},
    };
    for (const auto& c : cases) {
        RunOptions o;
        std::string error;
        ASSERT_EQ(parse(c.args, &o, &error), VORN_OPTIONS_OK) << error;
        std::string warnings = o.warnings;
        size_t lines = 0;
        // Each warning ends in a newline, so counting newlines counts warnings. The exact count
        // catches a superfluous or doubled warning, which the search for names alone would miss.
        for (char ch : warnings) lines += ch == '\n';
        EXPECT_EQ(lines, c.warned.size()) << warnings;
        for (const char* name : c.warned) EXPECT_NE(warnings.find(name), std::string::npos) << warnings;
    }
    RunOptions o;
    std::string error;
    ASSERT_EQ(parse({"--fps", "25", "--capture", "a.mp4", "--fps", "30"}, &o, &error), VORN_OPTIONS_OK);
    // The last occurrence of a repeated option wins: 25 and then 30 gives 30.
    EXPECT_EQ(o.fps, 30);
}

TEST(Options, DisplayCheckBeforeAnyWindow) {
    // 800x600 has only 16 bits, so the usable modes are 0, 1 and 3. That makes it a size which
    // full screen must refuse but a window can still have.
    const PlatformDisplayMode desktop[] = {
        {"D", 1280, 720, 32, 60}, {"D", 1024, 768, 32, 60}, {"D", 800, 600, 16, 60}, {"D", 640, 480, 32, 60}};
    const PlatformDisplayMode only16[] = {{"D", 1280, 720, 16, 60}};
    // Status 0 lets the run go on, 1 means the display has no usable mode at all, and 2 means this
    // request cannot be met. A windowWidth of 0 means the size is that of the chosen mode; 800 is
    // a window with a size of its own. Writing frames needs no display, so the last row passes
    // with no modes.
    struct Case {
        std::vector<const char*> args;
        const PlatformDisplayMode* modes;
        int count;
        int haveDisplay;
        int status;
        int modeNumber;
        int windowWidth;
        const char* mentions;
    } cases[] = {
        {{}, desktop, 4, 1, 0, 0, 0, ""},
        {{"--mode", "1024x768"}, desktop, 4, 1, 0, 1, 0, ""},
        {{"--windowed", "--mode", "1024x768"}, desktop, 4, 1, 0, 1, 0, ""},
        // A window of any size that fits the display; it need not be a mode.
        {{"--windowed", "--mode", "800x600"}, desktop, 4, 1, 0, 0, 800, ""},
        {{"--windowed", "--mode", "1280x720"}, desktop, 4, 1, 0, 0, 0, ""},
        {{"--windowed", "--mode", "1920x1080"}, desktop, 4, 1, 2, 0, 0, "does not fit"},
        // Full screen needs one of the usable modes, and the refusal lists them.
        {{"--mode", "800x600"}, desktop, 4, 1, 2, 0, 0, "1280x720 1024x768 640x480"},
        {{"--fullscreen", "--mode", "1920x1080"}, desktop, 4, 1, 2, 0, 0, "--mode 1920x1080"},
        {{}, only16, 1, 1, 1, 0, 0, "Could not find any suitable display modes"},
        {{"--windowed"}, desktop, 4, 0, 2, 0, 0, "no display: use --capture FILE.mp4 or --frames DIR"},
        {{"--frames", "d"}, nullptr, 0, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        RunOptions o;
        std::string error;
        ASSERT_EQ(parse(c.args, &o, &error), VORN_OPTIONS_OK) << error;
        DisplayCheck d = vornCheckDisplay(&o, c.modes, c.count, c.haveDisplay, 0);
        // The first argument may be read only when there is one; the rows without options have an
        // empty vector.
        std::string what = c.args.empty() ? "(no options)" : std::string(c.args[0]) + " ...";
        EXPECT_EQ(d.status, c.status) << what << ": " << d.message;
        // Searching for an empty string succeeds at position 0, so rows that expect no particular
        // text pass here with any message.
        EXPECT_NE(std::string(d.message).find(c.mentions), std::string::npos) << d.message;
        // The mode number and window width are compared only for accepted requests; the zeros in
        // the refused rows are not checked.
        if (c.status == 0) {
            EXPECT_EQ(d.modeNumber, c.modeNumber) << what;
            EXPECT_EQ(d.windowWidth, c.windowWidth) << what;
        }
    }
}

TEST(Options, ModeFilterAndAspectChoice) {
    PlatformDisplayMode m = {"D", 1920, 1080, 32, 60};
    EXPECT_TRUE(vornModeAcceptable(&m, 0));
    // Still 1920x1080, so the depth is the only reason left for the refusal, and the override does
    // not help.
    m.bitsPerPixel = 16;
    EXPECT_FALSE(vornModeAcceptable(&m, 1));
    m = {"D", 2560, 1440, 32, 60};
    EXPECT_FALSE(vornModeAcceptable(&m, 0));
    EXPECT_TRUE(vornModeAcceptable(&m, 1));
    m = {"D", 640, 359, 32, 60};
    EXPECT_FALSE(vornModeAcceptable(&m, 0));
    // The ratios are 1.333, 1.6 and 1.778, which match 4:3, 16:10 and 16:9 and so give 0, 1 and 2.
    EXPECT_EQ(vornNearestAspect(1024, 768), 0);
    EXPECT_EQ(vornNearestAspect(1280, 800), 1);
    EXPECT_EQ(vornNearestAspect(1920, 1080), 2);
}

TEST(Options, SettingsPickTheRequestedMode) {
    // This must be set before platformInit, because SDL picks its video driver when video starts.
    // The offscreen driver lets the test run without a real display.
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
    // The position of 1024x768 in the platform's list is not fixed here, so the chosen number is
    // looked up again and judged by the mode it stands for.
    ASSERT_TRUE(platformGetDisplayMode(s.modeNumber, &m));
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(s.fullscreen, 0);
    // 1024x768 is 4:3, and 4/3 divided by 16/9 is 0.75.
    EXPECT_FLOAT_EQ(s.aspectScale, 0.75f);

    // The height of 768 stays from before, so this asks for 1000x768 in full screen. No such mode
    // exists, and the refusal must list the usable ones, 1024x768 among them.
    o.modeWidth = 1000;
    o.fullscreen = 1;
    EXPECT_FALSE(vornSettingsFromOptions(&o, &s, error, sizeof error));
    EXPECT_NE(std::string(error).find("1024x768"), std::string::npos) << error;

    // A window of a size the display does not offer as a mode opens at that size.
    o.fullscreen = 0;
    o.modeHeight = 500;
    ASSERT_TRUE(vornSettingsFromOptions(&o, &s, error, sizeof error)) << error;
    // A window size that is not a mode is handed on through the global appState, not through
    // DisplaySettings.
    EXPECT_EQ(appState.windowWidth, 1000);
    EXPECT_EQ(appState.windowHeight, 500);
    EXPECT_EQ(s.fullscreen, 0);
    // appState outlives this test, so the size is put back to 0, or a later test in the same
    // program would find a window size it never asked for.
    appState.windowWidth = appState.windowHeight = 0;
}
