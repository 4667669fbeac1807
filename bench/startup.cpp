// Start-up and composition cost of the show, headless at 1280x720: time from process start
// to the first finished frame (without the 2-second black pause), peak resident memory,
// and the per-frame time of the composition alone (effect slot empty). Processor time of the
// main thread and of the whole process are printed too: on a shared machine they vary less
// than the wall clock.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "app/lifecycle.h"
#include "app/options.h"
#include "app/state.h"
#include "app/window.h"
#include "base/jobs.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/profile.h"
#include "engine/state.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"
#include "show/registry.h"

static double cpuSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    double t0 = platformSeconds();
    int frames = argc > 1 ? atoi(argv[1]) : 100;
    char profileError[256];
    vornGLProfile = vornChooseGLProfile(-1, profileError, sizeof profileError);  // VORN_GL=es3 measures es3
    if (vornGLProfile < 0) {
        fprintf(stderr, "%s\n", profileError);
        return 2;
    }
    vornUseOffscreen(1280, 720, 0);
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    audioSetVirtualTime(0);
    appState.startPauseMs = 0;
    appStart();
    timelineFrame();
    glFinish();
    double firstFrame = platformSeconds() - t0;
    double mainThreadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);

    // Composition alone: no effect in the slot, every other step as in the show.
    for (int i = 0; i < SYNC_TRACK_COUNT; i++) (*syncTrackHandle(i))->numKeys = 0;
    double start = platformSeconds();
    for (int i = 0; i < frames; i++) {
        audioSetVirtualTime(i / 60.0);
        timelineFrame();
        glFinish();
        vornSwapBuffers();
    }
    double perFrame = (platformSeconds() - start) / frames;

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("start-up to first frame: %.0f ms (without the 2000 ms pause), %s profile\n", firstFrame * 1000,
           vornGLProfileName(vornGLProfile));
    printf("processor time to first frame: main thread %.0f ms, all threads %.0f ms\n", mainThreadCpu * 1000,
           processCpu * 1000);
    printf("main thread blocked on start-up jobs: %.0f ms\n", jobWaitSeconds() * 1000);
    printf("composition per frame at 1280x720: %.2f ms over %d frames (effect slot empty)\n", perFrame * 1000,
           frames);
    printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    appShutdown();
    return 0;
}
