#include "app/options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/report.h"
#include "platform/platform.h"

RunOptions vornDefaultOptions() {
    RunOptions o;
    memset(&o, 0, sizeof o);
    o.fullscreen = -1;
    o.aspect = -1;
    o.fps = 60;
    o.sizeWidth = 1280;
    o.sizeHeight = 720;
    o.rowFirst = 0;
    o.rowLast = 5120;
    return o;
}

const char* vornUsage() {
    return "Usage: vorn [options]\n"
           "  --windowed            run in a window\n"
           "  --fullscreen          run full screen (the default)\n"
           "  --mode WxH            display mode, for example 1280x720\n"
           "  --aspect A            physical display aspect: 4:3, 16:10 or 16:9\n"
           "  --aa                  4x multisampling\n"
           "  --loop                start again at the end instead of quitting\n"
           "  --no-dialog           skip the setup dialog\n"
           "  --start-row R         start the music at row R\n"
           "  --no-vsync            do not wait for the display's refresh\n"
           "  --capture FILE.mp4    render the show offline to a video (needs ffmpeg)\n"
           "  --frames DIR          render the show offline to numbered PNG files\n"
           "  --fps N               capture frame rate (default 60)\n"
           "  --size WxH            capture size (default 1280x720)\n"
           "  --rows A:B            capture only rows A to B\n"
           "  --help                this text\n";
}

static int parseSize(const char* text, int* w, int* h) {
    char tail;
    return sscanf(text, "%dx%d%c", w, h, &tail) == 2 && *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

static int parseInt(const char* text, int* value) {
    char* end;
    long v = strtol(text, &end, 10);
    if (end == text || *end || v < -1000000000L || v > 1000000000L) return 0;
    *value = (int)v;
    return 1;
}

int vornParseOptions(int argc, const char* const* argv, RunOptions* o, char* error, size_t errorSize) {
    *o = vornDefaultOptions();
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&](const char* what) {
            if (value) return true;
            snprintf(error, errorSize, "%s needs a value: %s", arg, what);
            return false;
        };
        auto bad = [&](const char* what) {
            snprintf(error, errorSize, "%s: '%s' is not valid; expected %s", arg, value, what);
            return VORN_OPTIONS_ERROR;
        };
        if (!strcmp(arg, "--windowed")) o->fullscreen = 0;
        else if (!strcmp(arg, "--fullscreen")) o->fullscreen = 1;
        else if (!strcmp(arg, "--aa")) o->antialias = 1;
        else if (!strcmp(arg, "--loop")) o->loop = 1;
        else if (!strcmp(arg, "--no-dialog")) o->noDialog = 1;
        else if (!strcmp(arg, "--no-vsync")) o->noVsync = 1;
        else if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) o->help = 1;
        else if (!strcmp(arg, "--mode")) {
            if (!needValue("WxH, for example 1280x720")) return VORN_OPTIONS_ERROR;
            if (!parseSize(value, &o->modeWidth, &o->modeHeight)) return bad("WxH, for example 1280x720");
            i++;
        } else if (!strcmp(arg, "--size")) {
            if (!needValue("WxH, for example 1280x720")) return VORN_OPTIONS_ERROR;
            if (!parseSize(value, &o->sizeWidth, &o->sizeHeight)) return bad("WxH, for example 1280x720");
            i++;
        } else if (!strcmp(arg, "--aspect")) {
            if (!needValue("4:3, 16:10 or 16:9")) return VORN_OPTIONS_ERROR;
            static const char* names[3] = {"4:3", "16:10", "16:9"};
            o->aspect = -1;
            for (int k = 0; k < 3; k++)
                if (!strcmp(value, names[k])) o->aspect = k;
            if (o->aspect < 0) return bad("4:3, 16:10 or 16:9");
            i++;
        } else if (!strcmp(arg, "--start-row")) {
            if (!needValue("a row number from 0")) return VORN_OPTIONS_ERROR;
            char* end;
            o->startRow = strtod(value, &end);
            if (end == value || *end || !(o->startRow >= 0) || o->startRow > 1e7) return bad("a row number from 0");
            i++;
        } else if (!strcmp(arg, "--fps")) {
            if (!needValue("frames per second, 1 to 240")) return VORN_OPTIONS_ERROR;
            if (!parseInt(value, &o->fps) || o->fps < 1 || o->fps > 240) return bad("frames per second, 1 to 240");
            i++;
        } else if (!strcmp(arg, "--rows")) {
            if (!needValue("A:B with 0 <= A < B")) return VORN_OPTIONS_ERROR;
            char tail;
            if (sscanf(value, "%d:%d%c", &o->rowFirst, &o->rowLast, &tail) != 2 || o->rowFirst < 0 ||
                o->rowLast <= o->rowFirst)
                return bad("A:B with 0 <= A < B");
            i++;
        } else if (!strcmp(arg, "--capture")) {
            if (!needValue("an output file such as show.mp4")) return VORN_OPTIONS_ERROR;
            o->capture = value;
            i++;
        } else if (!strcmp(arg, "--frames")) {
            if (!needValue("an output directory")) return VORN_OPTIONS_ERROR;
            o->frames = value;
            i++;
        } else {
            snprintf(error, errorSize, "unknown option '%s' (see --help)", arg);
            return VORN_OPTIONS_ERROR;
        }
    }
    if (o->capture && o->frames) {
        snprintf(error, errorSize, "--capture and --frames: choose one");
        return VORN_OPTIONS_ERROR;
    }
    return VORN_OPTIONS_OK;
}

int vornNearestAspect(int width, int height) {
    double ratio = (double)width / height;
    int best = 0;
    for (int k = 1; k < 3; k++)
        if (fabs(vornAspectValue(k) - ratio) < fabs(vornAspectValue(best) - ratio)) best = k;
    return best;
}

int vornSettingsFromOptions(const RunOptions* o, DisplaySettings* s, char* error, size_t errorSize) {
    int override = vornOverrideSet();
    PlatformDisplayMode mode;
    int chosen = -1;
    for (int i = 0; platformGetDisplayMode(i, &mode); i++) {
        if (!vornModeAcceptable(&mode, override)) continue;
        if (o->modeWidth && (mode.width != o->modeWidth || mode.height != o->modeHeight)) continue;
        chosen = i;
        break;
    }
    if (chosen < 0) {
        if (o->modeWidth) {
            int n = snprintf(error, errorSize, "--mode %dx%d: no such display mode; available:", o->modeWidth,
                             o->modeHeight);
            for (int i = 0; platformGetDisplayMode(i, &mode) && n > 0 && (size_t)n < errorSize; i++)
                if (vornModeAcceptable(&mode, override))
                    n += snprintf(error + n, errorSize - n, " %dx%d", mode.width, mode.height);
        } else {
            snprintf(error, errorSize, "Could not find any suitable display modes");
        }
        return 0;
    }
    platformGetDisplayMode(chosen, &mode);
    s->modeNumber = chosen;
    s->fullscreen = o->fullscreen < 0 ? 1 : o->fullscreen;
    s->antialias = o->antialias;
    vornSetAspect(s, o->aspect >= 0 ? o->aspect : vornNearestAspect(mode.width, mode.height));
    return 1;
}

static int offscreenAntialias = 0;
static int offscreenAspect = 2;

static int offscreenSettings(DisplaySettings* s) {
    s->modeNumber = 0;
    s->fullscreen = 0;
    s->antialias = offscreenAntialias;
    vornSetAspect(s, offscreenAspect);
    return 1;
}

void vornUseOffscreen(int width, int height, int antialias) {
    platformRenderOffscreen(width, height);
    platformInit();
    offscreenAntialias = antialias;
    offscreenAspect = vornNearestAspect(width, height);
    vornSettingsSource = offscreenSettings;
    vornVsync = 0;
}
