/*
 * Turns the platform's display modes into the dialog's lists, and a confirmed dialog into display
 * settings. vornDialogRun drives the order: build, preselect from the run options, show, apply.
 * Two numberings run side by side: the position in the filtered lists, which modes and listed
 * share, and the platform's own mode number, which an entry carries as data and setup.modeNumber
 * holds.
 */
#include "app/dialog.h"

#include <cstdio>

#include "app/display.h"
#include "app/options.h"
#include "base/report.h"

int vornModeAcceptable(const PlatformDisplayMode* m, int override) {
    // Tested before the override is looked at, so a 24-bit mode is refused even with it; 1920x1200
    // at 32 bits fails only the size test below.
    if (m->bitsPerPixel <= 31) return 0;
    return override || (m->width >= 640 && m->width <= 1920 && m->height >= 360 && m->height <= 1080);
}

void vornDialogFail(int errorNumber) { vornFatalf("Error %d", errorNumber); }

static void setItem(PlatformDialogItem* item, const char* text, int data) {
    snprintf(item->text, sizeof item->text, "%s", text);
    item->data = data;
}

static void attachLists(VornDialog* d) {
    d->setup.modes = d->modes.empty() ? nullptr : d->modes.data();
    d->setup.modeCount = (int)d->modes.size();
    d->setup.aspects = d->aspects;
    d->setup.aspectCount = VORN_DIALOG_ASPECTS;
}

void vornDialogBuild(VornDialog* d, const PlatformDisplayMode* modes, int count, int override) {
    d->modes.clear();
    d->listed.clear();
    d->setup = PlatformSetupDialog{};
    d->setup.fullscreen = 1;
    d->setup.loop = 0;
    d->setup.antialias = 0;
    d->setup.modeNumber = -1;
    d->setup.fail = vornDialogFail;
    for (int i = 0; i < count; i++) {
        const PlatformDisplayMode& m = modes[i];
        if (!vornModeAcceptable(&m, override)) continue;
        PlatformDialogItem item;
        snprintf(item.text, sizeof item.text, "%s: %d x %d, %d bpp %d Hz", m.deviceName, m.width, m.height,
                 m.bitsPerPixel, m.refreshRate);
        // The index before filtering: if mode 0 is refused and mode 1 accepted, the first entry
        // carries 1, and modeNumber becomes 1 too.
        item.data = i;
        d->modes.push_back(item);
        d->listed.push_back(m);
        if (d->setup.modeNumber < 0) d->setup.modeNumber = i;
    }
    // Must follow the last push_back, since a growing vector moves its storage and would leave
    // setup.modes dangling.
    attachLists(d);
    if (d->modes.empty()) vornFatalf("Could not find any suitable display modes");
    setItem(&d->aspects[0], "4:3", 0);
    setItem(&d->aspects[1], "16:10", 1);
    setItem(&d->aspects[2], "16:9", 2);
    d->setup.aspectChoice = 0;
}

std::vector<PlatformDisplayMode> vornDisplayModes() {
    std::vector<PlatformDisplayMode> modes;
    PlatformDisplayMode m;
    while (platformGetDisplayMode((int)modes.size(), &m)) modes.push_back(m);
    return modes;
}

void vornDialogBuildFromDisplay(VornDialog* d, int override) {
    std::vector<PlatformDisplayMode> modes = vornDisplayModes();
    vornDialogBuild(d, modes.data(), (int)modes.size(), override);
}

void vornDialogPreselect(VornDialog* d, const RunOptions* o) {
    if (o->modeWidth) {
        for (size_t k = 0; k < d->listed.size(); k++) {
            if (d->listed[k].width == o->modeWidth && d->listed[k].height == o->modeHeight) {
                // Takes the entry's data, not k, because skipped modes make the two differ.
                d->setup.modeNumber = d->modes[k].data;
                break;
            }
        }
    }
    if (o->aspect >= 0) d->setup.aspectChoice = o->aspect;
    if (o->fullscreen >= 0) d->setup.fullscreen = o->fullscreen;
    if (o->antialias) d->setup.antialias = 1;
    if (o->loop) d->setup.loop = 1;
}

int vornDialogApply(const PlatformSetupDialog* s, DisplaySettings* settings) {
    settings->fullscreen = s->fullscreen ? 1 : 0;
    settings->antialias = s->antialias ? 1 : 0;
    if (s->modeNumber >= 0) settings->modeNumber = s->modeNumber;
    // When the choice is out of range and the report returns, settings->aspect is still the
    // caller's, and the scale below is computed from it.
    if (s->aspectChoice >= 0 && s->aspectChoice < VORN_DIALOG_ASPECTS)
        settings->aspect = vornAspectValue(s->aspectChoice);
    else
        vornDialogFail(9218);
    // 4:3 gives 0.75, 16:10 gives 0.9 and 16:9 gives 1.
    settings->aspectScale = (float)(settings->aspect / 1.7777777777777777);
    return s->loop ? 1 : 0;
}

int vornDialogWanted(const RunOptions* o, int headless) {
    return !o->noDialog && !o->capture && !o->frames && !headless;
}

int vornDialogRun(const RunOptions* options, DisplaySettings* settings, int* loop) {
    VornDialog dialog;
    vornDialogBuildFromDisplay(&dialog, vornOverrideSet());
    vornDialogPreselect(&dialog, options);
    // Any other result leaves settings and *loop untouched.
    if (platformRunSetupDialog(&dialog.setup) != PLATFORM_DIALOG_RUN) return 0;
    *loop = vornDialogApply(&dialog.setup, settings);
    return 1;
}
