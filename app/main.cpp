#include <cstdio>
#include <cstring>
#include <vector>

#include "app/capture.h"
#include "app/dialog.h"
#include "app/lifecycle.h"
#include "app/live.h"
#include "app/options.h"
#include "app/paths.h"
#include "app/state.h"
#include "app/version.h"
#include "base/report.h"
#include "demo/timeline.h"
#include "engine/profile.h"
#include "platform/platform.h"

static RunOptions options;

static int settingsFromOptions(DisplaySettings* settings) {
    char error[1024];
    if (!vornSettingsFromOptions(&options, settings, error, sizeof error)) {
        fprintf(stderr, "vorn: %s\n", error);
        return 0;
    }
    return 1;
}

// The setup dialog, with the run options as its initial choices; its Loop box decides looping.
static int settingsFromDialog(DisplaySettings* settings) {
    int loop = options.loop;
    if (!vornDialogRun(&options, settings, &loop)) return 0;
    timelineLoop = loop;
    return 1;
}

int vornMain(int argc, const char* const* argv) {
    char error[512];
    if (vornParseOptions(argc, argv, &options, error, sizeof error) != VORN_OPTIONS_OK) {
        fprintf(stderr, "vorn: %s\n", error);
        return 2;
    }
    if (options.help) {
        fputs(vornUsage(), stdout);
        return 0;
    }
    if (options.version) {
        printf("%s\n", vornVersionText);
        return 0;
    }
    for (const char* line = options.warnings; *line;) {
        const char* end = strchr(line, '\n');
        int length = end ? (int)(end - line) : (int)strlen(line);
        fprintf(stderr, "vorn: warning: %.*s\n", length, line);
        line += length + (end ? 1 : 0);
    }
    // The GL profile: --gl, else VORN_GL, else what the window system offers.
    int profile = vornChooseGLProfile(options.glProfile, error, sizeof error);
    if (profile < 0) {
        fprintf(stderr, "vorn: %s\n", error);
        return 2;
    }
    vornGLProfile = profile;

    // The data folder: here, beside the executable, or one level above it.
    char dataFolder[4096], tried[4096];
    if (!vornFindDataFolder(dataFolder, sizeof dataFolder, tried, sizeof tried)) {
        char text[4500];
        snprintf(text, sizeof text, "The show's data folder (data/) was not found; looked in %s", tried);
        platformMessageBox(text, "VORN", PLATFORM_ICON_ERROR);
        return 1;
    }
    // A capture's output is checked before anything loads; relative names are the caller's.
    int capturing = options.capture || options.frames;
    static char output[4096];
    if (capturing) {
        OutputCheck check = vornCheckOutput(&options, dataFolder);
        if (check.message[0]) fprintf(stderr, "vorn: %s\n", check.message);
        if (check.status) return check.status;
        const char* given = options.capture ? options.capture : options.frames;
        if (!vornAbsoluteOutputPath(given, output, sizeof output)) snprintf(output, sizeof output, "%s", given);
    }
    // The live mode's track text: the one named, as the caller named it, or the repository's.
    static char tracks[4096];
    if (options.live && options.tracks && !platformAbsolutePath(options.tracks, tracks, sizeof tracks)) {
        fprintf(stderr, "vorn: --tracks: '%s' was not found\n", options.tracks);
        return 2;
    }
    char here[4096];
    if (!platformAbsolutePath(".", here, sizeof here) || strcmp(here, dataFolder)) {
        if (options.capture) options.capture = output;
        if (options.frames) options.frames = output;
        if (!platformChangeFolder(dataFolder)) {
            fprintf(stderr, "vorn: cannot enter the folder '%s'\n", dataFolder);
            return 1;
        }
    }

    // A capture renders offscreen whether or not a display exists.
    if (capturing) platformRenderOffscreen(options.sizeWidth, options.sizeHeight);
    if (!platformInit()) return 1;
    appState.vsync = options.noVsync ? 0 : 1;
    timelineLoop = options.loop;
    if (capturing) return captureRun(&options);

    std::vector<PlatformDisplayMode> modes = vornDisplayModes();
    DisplayCheck display =
        vornCheckDisplay(&options, modes.data(), (int)modes.size(), !platformIsHeadless(), vornOverrideSet());
    if (display.status == 1) {
        // The show's own report, with a status a terminal or script can see.
        platformMessageBox(display.message, "VORN", PLATFORM_ICON_ERROR);
        return 1;
    }
    if (display.status) {
        fprintf(stderr, "vorn: %s\n", display.message);
        return display.status;
    }
    appState.settingsSource = vornDialogWanted(&options, platformIsHeadless()) ? settingsFromDialog : settingsFromOptions;
    // A windowed --mode that is no display mode sizes the window, also when the dialog runs
    // (its mode list only offers the display's modes); ticking Fullscreen there uses the list.
    appState.windowWidth = display.windowWidth;
    appState.windowHeight = display.windowHeight;
    appState.startRow = (int)options.startRow;
    appState.startPaused = options.paused;
    appState.rawClock = options.rawClock;
    if (!options.live) return appRun();
    if (!options.tracks) {
        snprintf(tracks, sizeof tracks, "tools/tracks/show.tracks");
        if (platformPathKind(tracks) != PLATFORM_PATH_FILE) {
            fprintf(stderr, "vorn: no track text at %s/%s: only the shaders are watched (--tracks FILE names one)\n",
                    dataFolder, tracks);
            return liveRun(nullptr);
        }
    }
    return liveRun(tracks);
}
