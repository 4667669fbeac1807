#include "app/capture.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/lifecycle.h"
#include "app/paths.h"
#include "app/png.h"
#include "app/state.h"
#include "app/version.h"
#include "app/window.h"
#include "base/imports.h"
#include "base/report.h"
#include "demo/timeline.h"
#include "engine/capabilities.h"
#include "engine/gl.h"
#include "engine/profile.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"

// The first k with k / fps >= row / rows per second, in whole numbers: rows per second is 116/5.
static int firstMomentFrom(int row, int fps) {
    long long scaled = (long long)row * fps * ROWS_PER_SECOND_DENOMINATOR;
    return (int)((scaled + ROWS_PER_SECOND_NUMERATOR - 1) / ROWS_PER_SECOND_NUMERATOR);
}

int captureFirstMoment(const RunOptions* o) { return firstMomentFrom(o->rowFirst, o->fps); }
int captureEndMoment(const RunOptions* o) { return firstMomentFrom(o->rowLast, o->fps); }
int captureFrameCount(const RunOptions* o) { return captureEndMoment(o) - captureFirstMoment(o); }

static double momentSeconds(int k, int fps) { return (double)k / fps; }

// The music and the millisecond clock at the grid moment k.
static void setMoment(int k, int fps) {
    double t = momentSeconds(k, fps);
    audioSetVirtualTime(t);
    platformSetVirtualClock(1, t);
}

int capturePreRoll(const RunOptions* o) {
    int first = captureFirstMoment(o);
    if (first == 0) return 1;
    double began = platformSeconds();
    for (int k = 0; k < first; k++) {
        if (k % 64 == 0 && appHandleMessages(nullptr)) return 0;
        setMoment(k, o->fps);
        timelineAdvance();
    }
    // Done, and presented as a frame of its own with no picture, so that no GL work of the
    // catching up is counted in the first frame's.
    glFinish();
    vornSwapBuffers();
    fprintf(stderr, "vorn: caught up with the %d moments before row %d in %.1f s\n", first, o->rowFirst,
            platformSeconds() - began);
    return 1;
}

void captureCommand(const RunOptions* o, const char* music, CaptureCommand* c) {
    int n = 0, a = 0;
    auto arg = [&](const char* text) { c->argv[a++] = text; };
    auto fmt = [&](const char* format, double value) {
        snprintf(c->storage[n], sizeof c->storage[n], format, value);
        c->argv[a++] = c->storage[n++];
    };
    // The music runs exactly as long as the frames, from the first frame's moment; -shortest
    // ends it with the last frame written when a capture is interrupted.
    double start = momentSeconds(captureFirstMoment(o), o->fps), duration = (double)captureFrameCount(o) / o->fps;
    arg("ffmpeg");
    arg("-hide_banner");
    arg("-loglevel");
    arg("error");
    arg("-y");
    arg("-f");
    arg("rawvideo");
    arg("-pix_fmt");
    arg("rgba");
    arg("-s");
    snprintf(c->storage[n], sizeof c->storage[n], "%dx%d", o->sizeWidth, o->sizeHeight);
    c->argv[a++] = c->storage[n++];
    arg("-framerate");
    fmt("%.0f", o->fps);
    arg("-i");
    arg("pipe:0");
    if (!o->noAudio) {
        arg("-ss");
        fmt("%.6f", start);
        arg("-t");
        fmt("%.6f", duration);
        arg("-i");
        arg(music);
    }
    arg("-vf");
    arg("vflip");  // GL rows come bottom-up
    // Each file starts with a key frame and refers to no frame outside it (x264's GOPs are
    // closed; FFV1 has only key frames), so captures of adjacent rows join without re-encoding.
    if (o->preset == CAPTURE_PRESET_ARCHIVE) {
        for (const char* a : {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1", "-pix_fmt", "bgr0"}) arg(a);
    } else {
        for (const char* a : {"-c:v", "libx264", "-preset"}) arg(a);
        arg(o->preset == CAPTURE_PRESET_WEB ? "slow" : "veryfast");
        if (o->preset == CAPTURE_PRESET_WEB)
            for (const char* a : {"-profile:v", "high"}) arg(a);
        for (const char* a : {"-crf", "18", "-pix_fmt", "yuv420p"}) arg(a);
    }
    if (o->noAudio) {
        arg("-an");
    } else {
        if (o->preset == CAPTURE_PRESET_ARCHIVE)
            for (const char* a : {"-c:a", "flac"}) arg(a);
        else
            for (const char* a : {"-c:a", "aac", "-b:a", o->preset == CAPTURE_PRESET_WEB ? "320k" : "192k"}) arg(a);
        arg("-shortest");
    }
    if (vornVideoExtension(o->capture) != VIDEO_EXTENSION_MKV)
        for (const char* a : {"-movflags", "+faststart"}) arg(a);
    // Which build rendered it: "vorn 1.0.0 (<commit>)" in the file's comment.
    arg("-metadata");
    snprintf(c->storage[n], sizeof c->storage[n], "comment=%s", vornVersionText);
    c->argv[a++] = c->storage[n++];
    arg(o->capture);
    c->argv[a] = nullptr;
}

// The progress line: the rate is a moving average over the last frames (about 20 s of
// them), so the estimate follows the cost of the effect on screen without swinging on
// one slow or fast frame. On a terminal the line redraws in place four times a second;
// otherwise (a log, a pipe) one line is printed a second.
struct CaptureProgress {
    double started;
    double lastShown;
    double times[64];  // when frames were done, one sample at least 0.3 s after the previous
    int frames[64];
    int samples;
    int terminal;
};

static void progressStart(CaptureProgress* p) {
    memset(p, 0, sizeof *p);
    p->started = p->lastShown = platformSeconds();
    p->times[0] = p->started;
    p->samples = 1;
    p->terminal = platformErrorIsTerminal();
}

static void showProgress(CaptureProgress* p, int done, int total, int final) {
    double now = platformSeconds();
    const int capacity = 64;
    if (now - p->times[(p->samples - 1) % capacity] >= 0.3) {
        p->times[p->samples % capacity] = now;
        p->frames[p->samples % capacity] = done;
        p->samples++;
    }
    if (!final && now - p->lastShown < (p->terminal ? 0.25 : 1.0)) return;
    p->lastShown = now;
    int oldest = p->samples > capacity ? p->samples - capacity : 0;
    double span = now - p->times[oldest % capacity];
    double fps = span > 0 ? (done - p->frames[oldest % capacity]) / span : 0;
    int left = fps > 0 ? (int)((total - done) / fps + 0.5) : 0;
    const int width = 30;
    int filled = total > 0 ? (int)((long long)done * width / total) : width;
    char bar[width + 1];
    for (int i = 0; i < width; i++) bar[i] = i < filled ? '#' : '-';
    bar[width] = 0;
    fprintf(stderr, "%s[%s] %d/%d frames  %.1f fps  %d:%02d left%s", p->terminal ? "\r" : "", bar, done, total,
            fps, left / 60, left % 60, p->terminal && !final ? " " : "\n");
    fflush(stderr);
}

// What a fatal report during the frames must tidy: the writer and the file this run made.
static struct {
    PlatformProcess* ffmpeg;
    const char* output;
    int outputExisted;
} captureState;

static void captureFatalCleanup() {
    appFatalCleanup();
    if (captureState.ffmpeg) {
        char reason[512];
        platformProcessClose(captureState.ffmpeg, reason, sizeof reason);
        captureState.ffmpeg = nullptr;
        if (!captureState.outputExisted) platformRemoveFile(captureState.output);
    }
}

int captureRun(const RunOptions* o) {
    if (o->capture && !platformFindProgram("ffmpeg")) {
        fprintf(stderr, "vorn: --capture needs the ffmpeg program; install it with: apt-get install ffmpeg\n");
        return 2;
    }
    if (o->frames && !platformMakeDirectory(o->frames)) {
        fprintf(stderr, "vorn: --frames: cannot create the folder '%s'\n", o->frames);
        return 2;
    }
    // A capture is not the interactive show: a fatal report or an interrupt while loading
    // ends it with a status that tells a script nothing usable was written.
    vornImports.fatalStatus = 1;
    appState.interruptStatus = 130;
    // Only a file this run creates may be removed when the capture fails.
    captureState.output = o->capture;
    captureState.outputExisted = o->capture && platformPathKind(o->capture) != PLATFORM_PATH_NONE;

    // Captures render without multisampling; the options report --aa as ignored.
    vornUseOffscreen(o->sizeWidth, o->sizeHeight, 0);
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    int first = captureFirstMoment(o);
    // The virtual device plays an unmoved stream at exactly the time set: no seek is needed.
    setMoment(first, o->fps);
    appState.startRow = 0;
    // The black pause before the music is for a viewer; a capture's clock does not run in it.
    appState.startPauseMs = 0;
    appStart();
    // Which GL drew the frames: a capture on a software rasteriser takes far longer.
    fprintf(stderr, "vorn: rendering with %s (%s) on the %s profile\n", (const char*)glGetString(GL_RENDERER),
            vornSoftwareRenderer ? "software rasteriser" : "graphics card", vornGLProfileName(vornGLProfile));

    CaptureCommand command;
    if (o->capture) {
        captureCommand(o, musicFile, &command);
        captureState.ffmpeg = platformSpawnWriter(command.argv);
        if (!captureState.ffmpeg) {
            fprintf(stderr, "vorn: --capture: could not start ffmpeg\n");
            appShutdown();
            return 2;
        }
        vornImports.fatalCleanup = captureFatalCleanup;
    }

    int w = o->sizeWidth, h = o->sizeHeight;
    std::vector<unsigned char> pixels((size_t)w * h * 4);
    int total = captureFrameCount(o);
    char failure[4608] = "";
    int interrupted = !capturePreRoll(o);
    CaptureProgress progress;
    progressStart(&progress);
    int frame = 0;
    while (frame < total && !quitRequested && !failure[0]) {
        setMoment(first + frame, o->fps);
        // Offscreen, a quit request only comes from a signal (Ctrl+C, SIGTERM).
        if (appHandleMessages(nullptr)) {
            interrupted = 1;
            break;
        }
        appFailIfAsked();
        timelineFrame();
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (captureState.ffmpeg) {
            // A broken pipe means ffmpeg stopped; its own reason comes when it is closed.
            if (!platformProcessWrite(captureState.ffmpeg, pixels.data(), pixels.size()))
                snprintf(failure, sizeof failure, "ffmpeg stopped reading frames");
        } else {
            char path[4096];
            snprintf(path, sizeof path, "%s/frame%06d.png", o->frames, frame);
            if (!vornWritePNG(path, w, h, pixels.data()))
                snprintf(failure, sizeof failure, "could not write '%s': %s", path, strerror(errno));
        }
        vornSwapBuffers();
        if (!failure[0]) frame++;
        showProgress(&progress, frame, total, 0);
    }
    showProgress(&progress, frame, total, 1);
    vornImports.fatalCleanup = appFatalCleanup;
    if (captureState.ffmpeg) {
        char reason[1024];
        int status = platformProcessClose(captureState.ffmpeg, reason, sizeof reason);
        captureState.ffmpeg = nullptr;
        if (status != 0)
            snprintf(failure, sizeof failure, "ffmpeg could not write '%s': %s", o->capture,
                     reason[0] ? reason : "it ended without saying why");
    }
    const char* output = o->capture ? o->capture : o->frames;
    int status = 0;
    if (failure[0]) {
        fprintf(stderr, "vorn: %s\n", failure);
        if (o->capture && !captureState.outputExisted) platformRemoveFile(o->capture);
        status = 1;
    } else if (interrupted) {
        int seconds = (int)((double)frame / o->fps + 0.5);
        if (frame == 0 && o->capture && !captureState.outputExisted) platformRemoveFile(o->capture);
        if (frame == 0)
            fprintf(stderr, "vorn: interrupted before the first frame; nothing written\n");
        else
            fprintf(stderr, "vorn: interrupted after %d frames (%d:%02d of video); kept %s\n", frame, seconds / 60,
                    seconds % 60, output);
        status = 130;
    } else {
        fprintf(stderr, "vorn: wrote %d frames to %s\n", frame, output);
    }
    appShutdown();
    return status;
}
