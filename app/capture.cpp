#include "app/capture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/lifecycle.h"
#include "app/png.h"
#include "app/window.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"

static const char* const musicPath = "data/pormek_-_tiva_lune.mp3";

void captureCommand(const RunOptions* o, const char* music, CaptureCommand* c) {
    int n = 0, a = 0;
    auto arg = [&](const char* text) { c->argv[a++] = text; };
    auto fmt = [&](const char* format, double value) {
        snprintf(c->storage[n], sizeof c->storage[n], format, value);
        c->argv[a++] = c->storage[n++];
    };
    double start = o->rowFirst / ROWS_PER_SECOND, duration = (o->rowLast - o->rowFirst) / ROWS_PER_SECOND;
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
    arg("-ss");
    fmt("%.6f", start);
    arg("-t");
    fmt("%.6f", duration);
    arg("-i");
    arg(music);
    arg("-vf");
    arg("vflip");  // GL rows come bottom-up
    arg("-c:v");
    arg("libx264");
    arg("-preset");
    arg("veryfast");
    arg("-crf");
    arg("18");
    arg("-pix_fmt");
    arg("yuv420p");
    arg("-c:a");
    arg("aac");
    arg("-b:a");
    arg("192k");
    arg("-movflags");
    arg("+faststart");
    arg(o->capture);
    c->argv[a] = nullptr;
}

static void showProgress(int done, int total, double started, int final) {
    static double lastShown = -1;
    double now = platformSeconds();
    if (!final && now - lastShown < 0.25) return;
    lastShown = now;
    double elapsed = now - started;
    double fps = elapsed > 0 ? done / elapsed : 0;
    int left = fps > 0 ? (int)((total - done) / fps) : 0;
    const int width = 30;
    int filled = total > 0 ? done * width / total : width;
    char bar[width + 1];
    for (int i = 0; i < width; i++) bar[i] = i < filled ? '#' : '-';
    bar[width] = 0;
    fprintf(stderr, "\r[%s] %d/%d frames  %.1f fps  %d:%02d left ", bar, done, total, fps, left / 60, left % 60);
    if (final) fputc('\n', stderr);
    fflush(stderr);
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
    vornUseOffscreen(o->sizeWidth, o->sizeHeight, o->antialias);
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    double startSeconds = o->rowFirst / ROWS_PER_SECOND;
    // The virtual device plays an unmoved stream at exactly the time set: no seek is needed.
    audioSetVirtualTime(startSeconds);
    platformSetVirtualClock(1, startSeconds);
    appStartRow = 0;
    appStart();

    CaptureCommand command;
    PlatformProcess* ffmpeg = nullptr;
    if (o->capture) {
        captureCommand(o, musicPath, &command);
        ffmpeg = platformSpawnWriter(command.argv);
        if (!ffmpeg) {
            fprintf(stderr, "vorn: --capture: could not start ffmpeg\n");
            appShutdown();
            return 2;
        }
    }

    int w = o->sizeWidth, h = o->sizeHeight;
    std::vector<unsigned char> pixels((size_t)w * h * 4);
    int total = (int)ceil((o->rowLast - o->rowFirst) / ROWS_PER_SECOND * o->fps);
    int failed = 0;
    double started = platformSeconds();
    int frame = 0;
    for (; frame < total && !quitRequested && !failed; frame++) {
        double t = startSeconds + (double)frame / o->fps;
        audioSetVirtualTime(t);
        platformSetVirtualClock(1, t);
        PlatformMessage msg;
        while (platformPeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quitRequested++;
            platformDispatchMessage(&msg);
        }
        if (quitRequested) break;
        timelineFrame();
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (ffmpeg) {
            failed = !platformProcessWrite(ffmpeg, pixels.data(), pixels.size());
        } else {
            char path[4096];
            snprintf(path, sizeof path, "%s/frame%06d.png", o->frames, frame);
            failed = !vornWritePNG(path, w, h, pixels.data());
        }
        vornSwapBuffers();
        showProgress(frame + 1, total, started, 0);
    }
    showProgress(frame, total, started, 1);
    int status = 0;
    if (ffmpeg && platformProcessClose(ffmpeg) != 0) failed = 1;
    if (failed) {
        fprintf(stderr, "vorn: writing the capture failed (disk full?)\n");
        if (o->capture) platformRemoveFile(o->capture);
        status = 1;
    } else {
        fprintf(stderr, "vorn: wrote %d frames to %s\n", frame, o->capture ? o->capture : o->frames);
    }
    appShutdown();
    return status;
}
