#include <cstdio>

#include "app/capture.h"
#include "app/dialog.h"
#include "app/lifecycle.h"
#include "app/options.h"
#include "app/window.h"
#include "demo/timeline.h"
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
    // A capture renders offscreen whether or not a display exists.
    if (options.capture || options.frames) platformRenderOffscreen(options.sizeWidth, options.sizeHeight);
    if (!platformInit()) return 1;
    vornSettingsSource = vornDialogWanted(&options, platformIsHeadless()) ? settingsFromDialog : settingsFromOptions;
    vornVsync = options.noVsync ? 0 : 1;
    timelineLoop = options.loop;
    appStartRow = (int)options.startRow;
    if (options.capture || options.frames) return captureRun(&options);
    return vornRun();
}
