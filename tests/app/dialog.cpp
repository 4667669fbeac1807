// The setup dialog's model without any window: display-mode lists in, entries and initial
// choices out; the run options as initial choices; what "Run" makes of the choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/display.h"
#include "app/options.h"
#include "tests/support/gl_context.h"

namespace {
// The defaults give a usable 32 bpp, 60 Hz mode on the first display, so a case spells out only
// the property it varies. The struct is zeroed first and the name is cut to fit deviceName.
PlatformDisplayMode mode(int w, int h, int bpp = 32, int hz = 60, const char* device = "\\\\.\\DISPLAY1") {
    PlatformDisplayMode m = {};
    snprintf(m.deviceName, sizeof m.deviceName, "%s", device);
    m.width = w;
    m.height = h;
    m.bitsPerPixel = bpp;
    m.refreshRate = hz;
    return m;
}

// An entry's data is the mode's index in the list handed to vornDialogBuild, not its position
// among the entries, so comparing these numbers shows both which modes were kept and in what
// order.
std::vector<int> itemData(const VornDialog& d) {
    std::vector<int> data;
    for (const PlatformDialogItem& item : d.modes) data.push_back(item.data);
    return data;
}
}  // namespace

TEST(Dialog, ModeFilterEdges) {
    // Both size limits are inclusive and each side is tested one pixel beyond them. 1600x1200 is
    // refused for its height alone. The depth is a minimum, not an exact match: 31 is refused
    // while 32 and 64 pass.
    struct Case {
        int w, h, bpp, override, accepted;
    } cases[] = {
        {640, 360, 32, 0, 1},
        {639, 360, 32, 0, 0},
        {640, 359, 32, 0, 0},
        {1920, 1080, 32, 0, 1},
        {1921, 1080, 32, 0, 0},
        {1920, 1081, 32, 0, 0},
        {1280, 1024, 32, 0, 1},
        {1600, 1200, 32, 0, 0},
        {1024, 768, 24, 0, 0},
        {1024, 768, 16, 0, 0},
        {1024, 768, 31, 0, 0},
        {1024, 768, 64, 0, 1},
        // The override lifts the size limits, never the depth rule.
        {1600, 1200, 32, 1, 1},
        {2560, 1440, 32, 1, 1},
        {320, 200, 32, 1, 1},
        {1024, 768, 24, 1, 0},
        {1024, 768, 16, 1, 0},
    };
    for (const Case& c : cases) {
        PlatformDisplayMode m = mode(c.w, c.h, c.bpp);
        EXPECT_EQ(vornModeAcceptable(&m, c.override), c.accepted)
            << c.w << "x" << c.h << " " << c.bpp << " bpp, override " << c.override;
    }
}

TEST(Dialog, EntriesAndInitialChoices) {
    // In the first case index 0 has too few bits and index 2 is too tall, which leaves 1 and 3.
    // Modes that differ only in refresh rate stay separate entries. With the override on, 320x240
    // is dropped for its 24 bits, not for its size.
    struct Case {
        const char* what;
        std::vector<PlatformDisplayMode> modes;
        int override;
        std::vector<int> data;  // item data of the entries, in order
    } cases[] = {
        {"first mode rejected", {mode(800, 600, 16), mode(640, 480), mode(1600, 1200), mode(1920, 1080)}, 0, {1, 3}},
        {"refresh rates", {mode(1024, 768, 32, 60), mode(1024, 768, 32, 75), mode(1024, 768, 32, 85)}, 0, {0, 1, 2}},
        {"override", {mode(1600, 1200), mode(320, 240, 24), mode(3840, 2160)}, 1, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VornDialog d;
        vornDialogBuild(&d, c.modes.data(), (int)c.modes.size(), c.override);
        ASSERT_EQ(itemData(d), c.data);
        EXPECT_EQ(d.setup.modeCount, (int)c.data.size());
        // The setup points into the storage of d.modes rather than holding entries of its own, so
        // it is usable only while d lives and that storage stays put.
        EXPECT_EQ(d.setup.modes, d.modes.data());
        // This is again the index in the full list: 1 in the first case, although that entry
        // stands at position 0.
        EXPECT_EQ(d.setup.modeNumber, c.data[0]);  // the first accepted mode is selected
        EXPECT_EQ(d.setup.fullscreen, 1);
        EXPECT_EQ(d.setup.loop, 0);
        EXPECT_EQ(d.setup.antialias, 0);
        EXPECT_EQ(d.setup.aspectChoice, 0);
    }

    // The two modes differ only in refresh rate, so the rate in the text is all that tells their
    // entries apart.
    PlatformDisplayMode rates[] = {mode(1024, 768, 32, 60), mode(1024, 768, 32, 75)};
    VornDialog d;
    vornDialogBuild(&d, rates, 2, 0);
    EXPECT_STREQ(d.modes[0].text, "\\\\.\\DISPLAY1: 1024 x 768, 32 bpp 60 Hz");
    EXPECT_STREQ(d.modes[1].text, "\\\\.\\DISPLAY1: 1024 x 768, 32 bpp 75 Hz");
    ASSERT_EQ(d.setup.aspectCount, 3);
    const char* aspectTexts[] = {"4:3", "16:10", "16:9"};
    for (int k = 0; k < 3; k++) {
        EXPECT_STREQ(d.setup.aspects[k].text, aspectTexts[k]);
        // The data equals the position, which is why aspectChoice can be read as 0 for 4:3, 1 for
        // 16:10 and 2 for 16:9.
        EXPECT_EQ(d.setup.aspects[k].data, k);
    }
    EXPECT_EQ(d.setup.fail, vornDialogFail);
}

TEST(Dialog, NoSuitableModeIsFatalEvenUnderTheOverride) {
    // The sizes are within the limits; only the depth rules these modes out, and the override does
    // not lift that rule.
    PlatformDisplayMode sixteenBit[] = {mode(1024, 768, 16), mode(640, 480, 16)};
    ReportCapture capture;  // the override is on: the report returns
    VornDialog d;
    vornDialogBuild(&d, sixteenBit, 2, 1);
    EXPECT_EQ(capture.last(), "Could not find any suitable display modes");
    // at() throws when nothing was reported, so a missing report fails the test instead of reading
    // past the end.
    EXPECT_EQ(capture.reports.at(0).icon, PLATFORM_ICON_ERROR);
    EXPECT_EQ(d.setup.modeCount, 0);
    // With no entry to select, the mode number is -1, the same value
    // RunKeepsThePreviousValuesOfBadChoices feeds to vornDialogApply.
    EXPECT_EQ(d.setup.modeNumber, -1);
    EXPECT_EQ(d.setup.aspectCount, 3);  // the rest of the dialog is still set up
}

TEST(Dialog, NumberedErrorsReturnUnderTheOverride) {
    ReportCapture capture;
    vornDialogFail(7251);
    vornDialogFail(1189);
    // The count must hold before the two reports are indexed; a second report also proves that the
    // first call returned.
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].text, "Error 7251");
    EXPECT_EQ(capture.reports[1].text, "Error 1189");
    EXPECT_EQ(capture.reports[1].icon, PLATFORM_ICON_ERROR);
}

TEST(Dialog, RunOptionsPreselect) {
    // Index 1 has the size 1280x720 but only 16 bits, so it gets no entry. A request for that size
    // must therefore land on index 2, the 50 Hz mode, and not on 1 or 3.
    PlatformDisplayMode modes[] = {mode(1920, 1080), mode(1280, 720, 16), mode(1280, 720, 32, 50),
                                   mode(1280, 720, 32, 60), mode(1024, 768)};
    // The first six numbers are the options and the last three the expected setup. A size of 0x0
    // and -1 for aspect or fullscreen mean "not given", which leaves what vornDialogBuild chose:
    // first entry, 4:3, full screen.
    struct Case {
        const char* what;
        int modeWidth, modeHeight, aspect, fullscreen, antialias, loop;
        int modeNumber, aspectChoice, wantFullscreen;
    } cases[] = {
        {"nothing given", 0, 0, -1, -1, 0, 0, 0, 0, 1},
        {"first listed entry of the size", 1280, 720, -1, -1, 0, 0, 2, 0, 1},
        {"size not listed keeps the first", 800, 600, -1, -1, 0, 0, 0, 0, 1},
        {"aspect, windowed, aa, loop", 1024, 768, 2, 0, 1, 1, 4, 2, 0},
        {"--fullscreen", 0, 0, 1, 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VornDialog d;
        vornDialogBuild(&d, modes, 5, 0);
        RunOptions o = vornDefaultOptions();
        o.modeWidth = c.modeWidth;
        o.modeHeight = c.modeHeight;
        o.aspect = c.aspect;
        o.fullscreen = c.fullscreen;
        o.antialias = c.antialias;
        o.loop = c.loop;
        // This has to follow vornDialogBuild, which sets the initial choices that the options then
        // replace.
        vornDialogPreselect(&d, &o);
        EXPECT_EQ(d.setup.modeNumber, c.modeNumber);
        EXPECT_EQ(d.setup.aspectChoice, c.aspectChoice);
        EXPECT_EQ(d.setup.fullscreen, c.wantFullscreen);
        EXPECT_EQ(d.setup.antialias, c.antialias);
        EXPECT_EQ(d.setup.loop, c.loop);
    }
}

TEST(Dialog, RunFillsTheDisplaySettings) {
    PlatformDisplayMode modes[] = {mode(640, 480, 16), mode(1024, 768), mode(1280, 800)};
    struct Case {
        // The scale is the aspect divided by 16/9: 4:3 gives 0.75 and 16:9 gives 1. For 16:10 the
        // float 1.6 is slightly above 1.6, so the quotient rounds to 0.90000004 and a plain 0.9f
        // would not compare equal.
        int aspectChoice;
        float aspect, aspectScale;
    } cases[] = {{0, 1.3333334f, 0.75f}, {1, 1.6f, 0.90000004f}, {2, 1.7777778f, 1.0f}};
    for (const Case& c : cases) {
        VornDialog d;
        vornDialogBuild(&d, modes, 3, 0);
        d.setup.aspectChoice = c.aspectChoice;
        d.setup.modeNumber = 2;
        d.setup.fullscreen = 0;
        d.setup.antialias = 1;
        d.setup.loop = 1;
        DisplaySettings s = {1024, 768, 1, 0, 0, 0, 0};
        // The result is 1 here, where loop is set, and 0 further down, where loop keeps its
        // initial 0.
        EXPECT_EQ(vornDialogApply(&d.setup, &s), 1);
        EXPECT_EQ(s.modeNumber, 2);
        EXPECT_EQ(s.fullscreen, 0);
        EXPECT_EQ(s.antialias, 1);
        // Exact floats: the aspect constants, and the quotient by the double 16/9 rounded to float.
        EXPECT_EQ(s.aspect, c.aspect) << c.aspectChoice;
        EXPECT_EQ(s.aspectScale, c.aspectScale) << c.aspectChoice;
    }

    // Run without touching anything: full screen, no multisampling, the first listed mode, 4:3.
    VornDialog d;
    vornDialogBuild(&d, modes, 3, 0);
    // Mode 7, aspect 1.6 and scale 0.9 are leftovers that differ from the initial choices, so the
    // checks below pass only if vornDialogApply overwrites them.
    DisplaySettings s = {1024, 768, 0, 1, 7, 1.6f, 0.9f};
    EXPECT_EQ(vornDialogApply(&d.setup, &s), 0);
    EXPECT_EQ(s.fullscreen, 1);
    EXPECT_EQ(s.antialias, 0);
    // Index 0 has 16 bits and is not listed, which makes 1 the first entry.
    EXPECT_EQ(s.modeNumber, 1);
    EXPECT_EQ(s.aspectScale, 0.75f);
}

TEST(Dialog, RunKeepsThePreviousValuesOfBadChoices) {
    PlatformDisplayMode modes[] = {mode(1024, 768), mode(1280, 720)};
    VornDialog d;
    vornDialogBuild(&d, modes, 2, 0);
    // Mode 1 and 16:10 differ from the 0 and 4:3 that vornDialogBuild selects, so values that were
    // kept can be told from values taken from the setup.
    DisplaySettings s = {1024, 768, 1, 0, 1, 1.6f, 0.90000004f};
    ReportCapture capture;
    // Valid choices are 0 to 2, so 3 is the first one past the end. It is reported as error 9218
    // and leaves both aspect and aspectScale alone.
    d.setup.aspectChoice = 3;
    d.setup.modeNumber = -1;  // nothing selected: the dialog has reported it already
    vornDialogApply(&d.setup, &s);
    // One report for two bad choices: the mode number of -1 is passed over silently.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.last(), "Error 9218");
    EXPECT_EQ(s.aspect, 1.6f);
    EXPECT_EQ(s.aspectScale, 0.90000004f);
    EXPECT_EQ(s.modeNumber, 1);
}

TEST(Dialog, ShownOnlyForInteractiveRuns) {
    // Each row after the first sets a single condition, which shows that any one of them is enough
    // to suppress the dialog. A null capture or frames means the option was not given.
    struct Case {
        const char* what;
        int noDialog;
        const char* capture;
        const char* frames;
        int headless, shown;
    } cases[] = {
        {"desktop", 0, nullptr, nullptr, 0, 1},      {"--no-dialog", 1, nullptr, nullptr, 0, 0},
        {"--capture", 0, "show.mp4", nullptr, 0, 0}, {"--frames", 0, nullptr, "frames", 0, 0},
        {"no display", 0, nullptr, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        RunOptions o = vornDefaultOptions();
        o.noDialog = c.noDialog;
        o.capture = c.capture;
        o.frames = c.frames;
        EXPECT_EQ(vornDialogWanted(&o, c.headless), c.shown) << c.what;
    }
}
