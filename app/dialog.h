// The setup dialog's model, shared by every backend's dialog window: which display modes are
// offered and how each reads, the aspect choices, the initial choices (run options preselect
// them) and how a confirmed dialog fills the display settings. A backend only shows the lists
// and hands the choices back (platformRunSetupDialog).
#pragma once
#include <vector>

#include "app/display.h"
#include "platform/platform.h"

struct RunOptions;

// The mode filter: more than 31 bits per pixel, and 640x360 to 1920x1080 unless the override
// lifts the size limits (never the depth rule).
int vornModeAcceptable(const PlatformDisplayMode* mode, int override);

enum { VORN_DIALOG_ASPECTS = 3 };

struct VornDialog {
    std::vector<PlatformDialogItem> modes;    // one entry per accepted mode, in enumeration order
    std::vector<PlatformDisplayMode> listed;  // the mode each entry shows
    PlatformDialogItem aspects[VORN_DIALOG_ASPECTS];
    PlatformSetupDialog setup;  // the lists above and the current choices
};

// "Error NNNN": the numbered failures of the dialog, reported fatally (returns under the override).
void vornDialogFail(int errorNumber);

// Fills the lists from display modes 0..count-1 (the index is the item data) and sets the
// initial choices: the first accepted mode, 4:3, "Fullscreen" ticked, "Loop" and "Anti-alias"
// not. No accepted mode is the fatal "Could not find any suitable display modes".
void vornDialogBuild(VornDialog* dialog, const PlatformDisplayMode* modes, int count, int override);
// The platform's display modes, in enumeration order (the index is the mode number).
std::vector<PlatformDisplayMode> vornDisplayModes();
// The same from the platform's display modes.
void vornDialogBuildFromDisplay(VornDialog* dialog, int override);

// The run options as initial choices: --mode picks the first entry of that size (the first
// entry stays when none has it), then --aspect, --windowed/--fullscreen, --aa and --loop.
void vornDialogPreselect(VornDialog* dialog, const RunOptions* options);

// What "Run" does with the choices: fullscreen, antialias, modeNumber, aspect and aspectScale.
// Mode -1 (no row selected, which the dialog reported as "Error 7678") keeps the previous mode;
// an aspect choice outside 0..2 is "Error 9218" and keeps the previous aspect. Returns the Loop box.
int vornDialogApply(const PlatformSetupDialog* setup, DisplaySettings* settings);

// Whether a run shows the dialog: not with --no-dialog, not for captures, not without a display.
int vornDialogWanted(const RunOptions* options, int headless);

// Build, preselect, show, apply. 1 after "Run" (with *loop set from its box), 0 after "Exit".
int vornDialogRun(const RunOptions* options, DisplaySettings* settings, int* loop);
