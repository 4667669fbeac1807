/*
 * Turns the command line into a RunOptions record, then the record into display settings. Parsing
 * starts from the defaults, takes the arguments in one pass and afterwards applies the rules that
 * span several options; errors go to the caller's buffer, warnings into the record. The display
 * check then picks a mode number or a window size for that record, and vornSettingsFromOptions
 * runs it again when the settings are wanted and stores the window size in appState. Offscreen
 * runs go round all this: vornUseOffscreen keeps two values in statics and installs a settings
 * source that reads them.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/version.h"
#include "base/constants.h"
#include "base/report.h"
#include "engine/profile.h"
#include "platform/platform.h"

// -1 in fullscreen, aspect and glProfile means not given, so later code can tell a default from a
// choice. modeWidth stays 0 for the same purpose, since the parser accepts no side under 16.
RunOptions vornDefaultOptions() {
    RunOptions o;
    // Also empties the warnings text, which addWarning measures with strlen before it appends.
    memset(&o, 0, sizeof o);
    o.fullscreen = -1;
    o.aspect = -1;
    o.fps = 60;
    o.sizeWidth = 1280;
    o.sizeHeight = 720;
    o.rowFirst = 0;
    o.rowLast = SHOW_END_ROW;
    o.glProfile = -1;
    return o;
}

// The limits in this text are written out by hand and nothing ties them to the parser's checks, so
// a range or default changed there has to be changed here too.
static const char* const usageText =
           "Usage: vorn [options]\n"
           "  --windowed            run in a window\n"
           "  --fullscreen          run full screen (the default)\n"
           "  --mode WxH            display mode, for example 1280x720; a window may have any size\n"
           "                        that fits the display\n"
           "  --aspect A            physical display aspect: 4:3, 16:10 or 16:9\n"
           "  --aa                  4x multisampling\n"
           "  --loop                start again at the end instead of quitting\n"
           "  --no-dialog           skip the setup dialog\n"
           "  --start-row R         start the music at row R (0 to 5119)\n"
           "  --paused              start paused at that row, its first frame drawn (Space plays)\n"
           "  --no-vsync            do not wait for the display's refresh\n"
           "  --raw-clock           draw the music's row at a frame's start (by default a frame draws\n"
           "                        the row the music has when the frame is seen, predicted from the\n"
           "                        time the frames before took)\n"
           "  --capture FILE.mp4    render the show offline to a video (.mp4, .mkv, .mov or .m4v;\n"
           "                        needs ffmpeg); an existing video of that name is overwritten\n"
           "  --frames DIR          render the show offline to numbered PNG files\n"
           "  --fps N               capture frame rate, 1 to 240 (default 60)\n"
           "  --size WxH            capture size, even sides from 16 (default 1280x720)\n"
           "  --rows A:B            capture only rows A to B, 0 <= A < B <= 5120\n"
           "                        Frames sit on the show's own grid: at N fps a capture renders\n"
           "                        the moments k/N s of the show (k whole) that fall in [A, B) (a\n"
           "                        row is 1/23.2 s), and a part starts from the state a capture\n"
           "                        from row 0 has there, so parts have the frames of the whole\n"
           "  --preset P            capture settings: web (1920x1080, 60 fps, H.264 high profile\n"
           "                        -crf 18 -pix_fmt yuv420p, AAC 320k) or archive (1920x1080,\n"
           "                        60 fps, lossless FFV1 in RGB with FLAC sound; needs .mkv);\n"
           "                        --size and --fps still win. Without a preset: H.264 -preset\n"
           "                        veryfast -crf 18 yuv420p with AAC 192k\n"
           "  --no-audio            capture the video without the music\n"
           "  --live                maker's mode: the show reloads its track text and shaders when\n"
           "                        they change; F1 overlay, I/O/L loop, -/= speed (not with a capture)\n"
           "  --tracks FILE         with --live: the track text to watch (default\n"
           "                        tools/tracks/show.tracks beside data/)\n"
           "  --gl P                the GL profile: legacy (the default; desktop OpenGL with its\n"
           "                        fixed-function pipeline) or es3 (OpenGL ES 3.0, which the\n"
           "                        engine completes itself); also the variable VORN_GL\n"
           "  --help                this text\n"
           "  --version             which build this is\n"
           "Without a display only --capture and --frames run. Ctrl+C during a capture keeps what\n"
           "was written. Exit status: 0 done, 1 failed, 2 bad option or no display, 130 interrupted.\n";

// The build's version line, then the options.
const char* vornUsage() {
    // Joined on the first call and kept until exit, so the returned pointer stays valid for the
    // caller.
    static const std::string usage = std::string(vornVersionText) + "\n" + usageText;
    return usage.c_str();
}

// WxH with both sides from `least` to 16384 (and even when asked).
static int parseSize(const char* text, int* w, int* h, int least, int even) {
    char tail;
    int width, height;
    // The third conversion is there to fail: 1280x720 gives 2, 1280x720p gives 3 and 1280 gives 1,
    // and only 2 passes. On a refusal w and h keep their old values.
    if (sscanf(text, "%dx%d%c", &width, &height, &tail) != 2) return 0;
    if (width < least || height < least || width > 16384 || height > 16384) return 0;
    if (even && (width % 2 || height % 2)) return 0;
    *w = width;
    *h = height;
    return 1;
}

// A whole decimal number from `low` to `high`, with nothing after it; no overflow.
static int parseInt(const char* text, long low, long high, long* value) {
    char* end;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an overflow here.
    errno = 0;
    long v = strtol(text, &end, 10);
    // end == text catches a text with no digits, the empty one included, and *end catches a tail
    // such as the x in 12x.
    if (end == text || *end || errno == ERANGE || v < low || v > high) return 0;
    *value = v;
    return 1;
}

// Appends one line to the warnings. The format must hold exactly one %s and end with a newline,
// because the text is later split into lines there. A full buffer cuts the line short; used stays
// below the buffer's size, so the space left is at least the terminator's.
static void addWarning(RunOptions* o, const char* format, const char* name) {
    size_t used = strlen(o->warnings);
    snprintf(o->warnings + used, sizeof o->warnings - used, format, name);
}

// On an error the message is in error and the record is only partly filled. On success error is
// not touched, and capture, frames and tracks point into argv, which must therefore outlive the
// record. Warnings do not change the result.
int vornParseOptions(int argc, const char* const* argv, RunOptions* o, char* error, size_t errorSize) {
    *o = vornDefaultOptions();
    // A new option needs its name in one of these two lists as well as a branch in the chain
    // below: without the first it is refused as unknown, without the second it is accepted and
    // does nothing.
    static const char* const valueOptions[] = {"--mode", "--size",    "--aspect", "--start-row", "--fps",
                                               "--rows", "--capture", "--frames", "--preset",    "--tracks", "--gl"};
    static const char* const flagOptions[] = {"--windowed", "--fullscreen", "--aa",   "--loop", "--no-dialog",
                                              "--no-vsync", "--no-audio",   "--help", "--live", "--paused", "--version",
                                              "--raw-clock"};
    int sizeGiven = 0, fpsGiven = 0;
    // Holds the option names met so far, each with a space on both sides, so that a search matches
    // whole names only. Values are not added, so a file name cannot pass for an option.
    std::string seen = " ";
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // Only a look ahead, null after the last argument. The branch that uses the value steps i
        // past it; without that step the value would be read as an option next.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int known = 0, takesValue = 0;
        for (const char* name : valueOptions)
            if (!strcmp(arg, name)) known = takesValue = 1;
        for (const char* name : flagOptions)
            if (!strcmp(arg, name)) known = 1;
        if (!known && strcmp(arg, "-h")) {
            snprintf(error, errorSize, "unknown option '%s' (see --help)", arg);
            return VORN_OPTIONS_ERROR;
        }
        // Catches a forgotten value: in --capture --no-audio the second word would otherwise
        // become the file name. A single dash goes through, so --start-row -5 gets the range
        // message instead.
        if (takesValue && value && value[0] == '-' && value[1] == '-') {
            snprintf(error, errorSize, "%s needs a value, not the option '%s'", arg, value);
            return VORN_OPTIONS_ERROR;
        }
        if (seen.find(std::string(" ") + arg + " ") != std::string::npos && strcmp(arg, "-h") && strcmp(arg, "--help"))
            addWarning(o, "%s is given more than once; the last one wins\n", arg);
        seen += std::string(arg) + " ";
        // Must come before bad and before any use of value in a branch, since both take value as
        // not null.
        auto needValue = [&](const char* what) {
            if (value) return true;
            snprintf(error, errorSize, "%s needs a value: %s", arg, what);
            return false;
        };
        // Returns the error code itself, so a branch can report and leave in one statement.
        auto bad = [&](const char* what) {
            snprintf(error, errorSize, "%s: '%s' is not valid; expected %s", arg, value, what);
            return VORN_OPTIONS_ERROR;
        };
        long number = 0;
        // --windowed and --fullscreen write the same field, so the later one wins, and without a
        // warning because their names differ.
        if (!strcmp(arg, "--windowed")) o->fullscreen = 0;
        else if (!strcmp(arg, "--fullscreen")) o->fullscreen = 1;
        else if (!strcmp(arg, "--aa")) o->antialias = 1;
        else if (!strcmp(arg, "--loop")) o->loop = 1;
        else if (!strcmp(arg, "--no-dialog")) o->noDialog = 1;
        else if (!strcmp(arg, "--no-vsync")) o->noVsync = 1;
        else if (!strcmp(arg, "--no-audio")) o->noAudio = 1;
        else if (!strcmp(arg, "--live")) o->live = 1;
        else if (!strcmp(arg, "--paused")) o->paused = 1;
        else if (!strcmp(arg, "--raw-clock")) o->rawClock = 1;
        else if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) o->help = 1;
        else if (!strcmp(arg, "--version")) o->version = 1;
        else if (!strcmp(arg, "--mode")) {
            const char* what = "WxH with sides from 16 to 16384, for example 1280x720";
            if (!needValue(what)) return VORN_OPTIONS_ERROR;
            if (!parseSize(value, &o->modeWidth, &o->modeHeight, 16, 0)) return bad(what);
            i++;
        } else if (!strcmp(arg, "--size")) {
            // The encoder's 4:2:0 chroma needs even sides.
            const char* what = "WxH with even sides from 16 to 16384, for example 1280x720";
            if (!needValue(what)) return VORN_OPTIONS_ERROR;
            if (!parseSize(value, &o->sizeWidth, &o->sizeHeight, 16, 1)) return bad(what);
            sizeGiven = 1;
            i++;
        } else if (!strcmp(arg, "--aspect")) {
            if (!needValue("4:3, 16:10 or 16:9")) return VORN_OPTIONS_ERROR;
            static const char* names[3] = {"4:3", "16:10", "16:9"};
            // Forgets an earlier --aspect, so that a bad second one is refused rather than hidden
            // by the first one's value. The index into names is what the record keeps, and
            // vornNearestAspect returns the same numbering.
            o->aspect = -1;
            for (int k = 0; k < 3; k++)
                if (!strcmp(value, names[k])) o->aspect = k;
            if (o->aspect < 0) return bad("4:3, 16:10 or 16:9");
            i++;
        } else if (!strcmp(arg, "--start-row")) {
            const char* what = "a row from 0 to 5119";
            if (!needValue(what)) return VORN_OPTIONS_ERROR;
            char* end;
            double row = strtod(value, &end);
            // !(row >= 0) refuses nan as well, which strtod accepts and which row < 0 would let
            // through. Fractions such as 100.5 are valid here.
            if (end == value || *end || !(row >= 0) || row > SHOW_END_ROW - 1) return bad(what);
            o->startRow = row;
            i++;
        } else if (!strcmp(arg, "--fps")) {
            if (!needValue("frames per second, 1 to 240")) return VORN_OPTIONS_ERROR;
            if (!parseInt(value, 1, 240, &number)) return bad("frames per second, 1 to 240");
            o->fps = (int)number;
            fpsGiven = 1;
            i++;
        } else if (!strcmp(arg, "--preset")) {
            // Only the choice is recorded; the size and rate wait until the loop is over, when it
            // is known whether --size or --fps was given.
            if (!needValue("web or archive")) return VORN_OPTIONS_ERROR;
            if (!strcmp(value, "web")) o->preset = CAPTURE_PRESET_WEB;
            else if (!strcmp(value, "archive")) o->preset = CAPTURE_PRESET_ARCHIVE;
            else return bad("web or archive");
            i++;
        } else if (!strcmp(arg, "--rows")) {
            const char* what = "A:B with 0 <= A < B <= 5120";
            if (!needValue(what)) return VORN_OPTIONS_ERROR;
            const char* colon = strchr(value, ':');
            long first = 0, last = 0;
            if (!colon) return bad(what);
            // parseInt wants its number to end the string, so the part before the colon is copied
            // out: 100:200 gives head 100 and colon + 1 gives 200. For :200 the head is empty and
            // is refused.
            std::string head(value, (size_t)(colon - value));
            if (!parseInt(head.c_str(), 0, SHOW_END_ROW, &first) || !parseInt(colon + 1, 0, SHOW_END_ROW, &last) ||
                first >= last)
                return bad(what);
            o->rowFirst = (int)first;
            o->rowLast = (int)last;
            i++;
        } else if (!strcmp(arg, "--capture")) {
            if (!needValue("an output file such as show.mp4")) return VORN_OPTIONS_ERROR;
            o->capture = value;
            i++;
        } else if (!strcmp(arg, "--gl")) {
            if (!needValue("legacy or es3")) return VORN_OPTIONS_ERROR;
            o->glProfile = vornParseGLProfile(value);
            // Has to stop here, because a negative glProfile left in the record would read as not
            // given.
            if (o->glProfile < 0) return bad("legacy or es3");
            i++;
        } else if (!strcmp(arg, "--tracks")) {
            if (!needValue("a track text such as tools/tracks/show.tracks")) return VORN_OPTIONS_ERROR;
            o->tracks = value;
            i++;
        } else if (!strcmp(arg, "--frames")) {
            if (!needValue("an output directory")) return VORN_OPTIONS_ERROR;
            o->frames = value;
            i++;
        }
    }
    // A preset's size and rate give way to --size and --fps wherever they stand.
    if (o->preset != CAPTURE_PRESET_NONE) {
        // The flag is needed because the record holds 1280x720 even when no size was given. --size
        // 640x360 --preset web keeps 640x360, while --preset web alone gives 1920x1080.
        if (!sizeGiven) o->sizeWidth = 1920, o->sizeHeight = 1080;
        if (!fpsGiven) o->fps = 60;
    }
    if (o->capture && o->frames) {
        snprintf(error, errorSize, "--capture and --frames: choose one");
        return VORN_OPTIONS_ERROR;
    }
    // The live mode edits what a capture renders: the two do not mix.
    if (o->live && (o->capture || o->frames)) {
        snprintf(error, errorSize, "--live runs with a display; it cannot be combined with %s",
                 o->capture ? "--capture" : "--frames");
        return VORN_OPTIONS_ERROR;
    }
    if (o->tracks && !o->live) addWarning(o, "%s applies only to --live; ignored\n", "--tracks");
    // What the other kind of run does not use is said once, not silently dropped.
    static const char* const interactiveOnly[] = {"--start-row", "--mode",      "--aspect",    "--windowed",
                                                  "--fullscreen", "--aa",       "--loop",      "--no-dialog",
                                                  "--no-vsync",   "--paused",   "--raw-clock"};
    static const char* const captureOnly[] = {"--fps", "--size", "--rows", "--preset", "--no-audio"};
    int capturing = o->capture || o->frames;
    const char* const* ignored = capturing ? interactiveOnly : captureOnly;
    int ignoredCount = capturing ? (int)std::size(interactiveOnly) : (int)std::size(captureOnly);
    // Looks for the names rather than at the fields, so an option given with its default value is
    // reported too: --fps 60 without a capture warns.
    for (int k = 0; k < ignoredCount; k++)
        if (const char* name = ignored[k]; seen.find(std::string(" ") + name + " ") != std::string::npos)
            addWarning(o, capturing ? "%s does not apply to a capture; ignored\n"
                                    : "%s applies only to --capture and --frames; ignored\n",
                       name);
    // The loop above names --no-audio only when nothing is captured, so a run to PNG files needs
    // its own check.
    if (o->frames && o->noAudio) addWarning(o, "%s applies only to --capture; frames have no sound\n", "--no-audio");
    return VORN_OPTIONS_OK;
}

// Returns the index of the closest aspect; height must not be 0. 1366x768 is about 1.779 and lands
// on 16:9, index 2. The strict comparison keeps the lower index on a tie.
int vornNearestAspect(int width, int height) {
    double ratio = (double)width / height;
    int best = 0;
    for (int k = 1; k < 3; k++)
        if (fabs(vornAspectValue(k) - ratio) < fabs(vornAspectValue(best) - ratio)) best = k;
    return best;
}

// Appends the acceptable modes after the text already in out. snprintf returns the length it
// wanted, so n can pass size once the text is cut; the loop condition then stops before size - n
// could wrap around.
static void listModes(char* out, size_t size, const PlatformDisplayMode* modes, int count, int override) {
    int n = (int)strlen(out);
    for (int i = 0; i < count && n > 0 && (size_t)n < size; i++)
        if (vornModeAcceptable(&modes[i], override))
            n += snprintf(out + n, size - n, " %dx%d", modes[i].width, modes[i].height);
}

// Status 0 means the run can go on, 1 that the display has no suitable mode, 2 a bad option or no
// display; message is filled whenever status is not 0. windowWidth and windowHeight are set only
// for a window whose size is no acceptable mode, otherwise they stay 0.
DisplayCheck vornCheckDisplay(const RunOptions* o, const PlatformDisplayMode* modes, int count, int haveDisplay,
                              int override) {
    DisplayCheck c;
    memset(&c, 0, sizeof c);
    // Stands before the display test, so a capture passes on a machine without one.
    if (o->capture || o->frames) return c;
    if (!haveDisplay) {
        c.status = 2;
        snprintf(c.message, sizeof c.message, "no display: use --capture FILE.mp4 or --frames DIR");
        return c;
    }
    int first = -1, match = -1, widest = 0, tallest = 0;
    for (int i = 0; i < count; i++) {
        // Measured before the acceptance test, so a mode the show cannot use still counts towards
        // the room for a window.
        if (modes[i].width > widest) widest = modes[i].width;
        if (modes[i].height > tallest) tallest = modes[i].height;
        if (!vornModeAcceptable(&modes[i], override)) continue;
        if (first < 0) first = i;
        // When several modes have the same size the lowest index is kept.
        if (match < 0 && modes[i].width == o->modeWidth && modes[i].height == o->modeHeight) match = i;
    }
    if (first < 0) {
        c.status = 1;
        snprintf(c.message, sizeof c.message, "Could not find any suitable display modes");
        return c;
    }
    // Stays in place for a window of a free size as well, so modeNumber is a usable index there
    // too.
    c.modeNumber = first;
    if (!o->modeWidth) return c;
    if (match >= 0) {
        c.modeNumber = match;
        return c;
    }
    // Only an explicit --windowed gets this; -1, not given, counts as full screen. On a 1920x1080
    // display without a 1000x700 mode, --mode 1000x700 is refused alone and accepted with
    // --windowed.
    if (o->fullscreen == 0) {
        // A window needs no display mode of its own, only room on the display.
        if (o->modeWidth <= widest && o->modeHeight <= tallest) {
            c.windowWidth = o->modeWidth;
            c.windowHeight = o->modeHeight;
            return c;
        }
        c.status = 2;
        snprintf(c.message, sizeof c.message, "--mode %dx%d: a window of that size does not fit the display (%dx%d)",
                 o->modeWidth, o->modeHeight, widest, tallest);
        return c;
    }
    c.status = 2;
    snprintf(c.message, sizeof c.message,
             "--mode %dx%d: the display has no such full-screen mode (use --windowed for a window of any size); "
             "available:",
             o->modeWidth, o->modeHeight);
    listModes(c.message, sizeof c.message, modes, count, override);
    return c;
}

// Returns 0 with the reason in error, leaving s and appState as they were. The modes are fetched
// and checked afresh, so modeNumber belongs to the list as it is at this call.
int vornSettingsFromOptions(const RunOptions* o, DisplaySettings* s, char* error, size_t errorSize) {
    std::vector<PlatformDisplayMode> modes = vornDisplayModes();
    DisplayCheck check = vornCheckDisplay(o, modes.data(), (int)modes.size(), 1, vornOverrideSet());
    if (check.status) {
        snprintf(error, errorSize, "%s", check.message);
        return 0;
    }
    // For a run that is not a capture, status 0 means at least one mode was acceptable, so the
    // index is within the list.
    const PlatformDisplayMode& mode = modes[check.modeNumber];
    s->modeNumber = check.modeNumber;
    s->fullscreen = o->fullscreen < 0 ? 1 : o->fullscreen;
    s->antialias = o->antialias;
    // Written on every success, zeros included, so a window size from an earlier check does not
    // linger.
    appState.windowWidth = check.windowWidth;
    appState.windowHeight = check.windowHeight;
    // windowWidth decides for both sides, as the check sets the two together. A 1000x750 window
    // thus gets 4:3 whatever the shape of the mode, unless --aspect was given.
    int w = check.windowWidth ? check.windowWidth : mode.width, h = check.windowWidth ? check.windowHeight : mode.height;
    vornSetAspect(s, o->aspect >= 0 ? o->aspect : vornNearestAspect(w, h));
    return 1;
}

// The settings source takes nothing but the record to fill, so vornUseOffscreen leaves its choices
// here for it.
static int offscreenAntialias = 0;
static int offscreenAspect = 2;

// Cannot fail, and looks at neither the options nor the display's modes.
static int offscreenSettings(DisplaySettings* s) {
    s->modeNumber = 0;
    s->fullscreen = 0;
    s->antialias = offscreenAntialias;
    vornSetAspect(s, offscreenAspect);
    return 1;
}

// Prepares a run without a window. The offscreen request precedes platformInit, the same order as
// in the program's own start, and the settings are read later, when settingsSource is called;
// another call before then replaces them.
void vornUseOffscreen(int width, int height, int antialias) {
    platformRenderOffscreen(width, height);
    platformInit();
    offscreenAntialias = antialias;
    offscreenAspect = vornNearestAspect(width, height);
    appState.settingsSource = offscreenSettings;
    appState.vsync = 0;
}
