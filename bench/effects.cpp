// Per-frame cost of each effect and of the composition, headless, after the show's own
// start-up: processor time of all threads (the stable figure on a shared machine, since the
// software renderer spreads its work over threads) and wall time, averaged over a run of
// frames inside each effect's stretch of the show.
// Usage: bench_effects [WxH] [frames] [effect]   defaults 640x360, 10 frames, every effect
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/lifecycle.h"
#include "app/options.h"
#include "app/state.h"
#include "app/window.h"
#include "demo/effects.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/post.h"
#include "engine/profile.h"
#include "engine/state.h"
#include "engine/target.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"

namespace {

double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wallMs() { return platformSeconds() * 1e3; }

double mainThreadMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long minorFaults() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void setTime(double seconds) {
    audioSetVirtualTime(seconds);
    platformSetVirtualClock(1, seconds);
}

struct Cost {
    double cpu, wall, main, faults;
};

// The effect's frame operation alone, as the timeline calls it, from pattern `start` on.
Cost effectCost(int fx, double startPattern, int frames) {
    const double rowsPerSecond = 23.2;
    Cost c = {0, 0, 0, 0};
    for (int i = -1; i < frames; i++) {  // one frame first to warm caches and programs
        double seconds = (startPattern * 64 + i * 2) / rowsPerSecond;
        setTime(seconds);
        float pattern = (float)(seconds * rowsPerSecond * 0.015625);
        double cpu0 = cpuMs(), wall0 = wallMs(), main0 = mainThreadMs();
        long faults0 = minorFaults();
        vornPushTarget(shared.mainTarget);
        effects.frames[fx](pattern);
        vornPopTarget();
        glFinish();
        if (i >= 0) {
            c.cpu += cpuMs() - cpu0;
            c.wall += wallMs() - wall0;
            c.main += mainThreadMs() - main0;
            c.faults += minorFaults() - faults0;
        }
        vornSwapBuffers();
    }
    c.cpu /= frames;
    c.wall /= frames;
    c.main /= frames;
    c.faults /= frames;
    return c;
}

// The whole frame with the effect slot empty: grading, overlays, glow chain, final image.
Cost compositionCost(double startPattern, int frames) {
    EffectTable saved = effects;
    for (EffectFrame& f : effects.frames) f = nullptr;
    Cost c = {0, 0, 0, 0};
    for (int i = -1; i < frames; i++) {
        setTime((startPattern * 64 + i * 2) / 23.2);
        double cpu0 = cpuMs(), wall0 = wallMs();
        timelineFrame();
        glFinish();
        if (i >= 0) {
            c.cpu += cpuMs() - cpu0;
            c.wall += wallMs() - wall0;
        }
        vornSwapBuffers();
    }
    effects = saved;
    c.cpu /= frames;
    c.wall /= frames;
    return c;
}

// What one full-window pass costs at this size, the unit the composition is made of: a
// textured quad added by the fixed-function path, and a pass of the grading program.
Cost passCost(bool program, int frames) {
    Cost c = {0, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    for (int i = -1; i < frames; i++) {
        double cpu0 = cpuMs(), wall0 = wallMs();
        vornPushTarget(shared.glowTargets[1]);
        if (program)
            gradePass(shared.glowTargets[0], 0, 0, 0.1f, 0, 0.1f);
        else
            vornDrawTarget(shared.glowTargets[0], white, VORN_NODEPTH | VORN_ADD);
        vornPopTarget();
        glFinish();
        if (i >= 0) {
            c.cpu += cpuMs() - cpu0;
            c.wall += wallMs() - wall0;
        }
    }
    c.cpu /= frames;
    c.wall /= frames;
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 360;
    if (argc > 1 && sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "usage: bench_effects [WxH] [frames]\n");
        return 2;
    }
    int frames = argc > 2 ? atoi(argv[2]) : 10;
    if (frames < 1) frames = 1;
    int only = argc > 3 ? atoi(argv[3]) : 0;  // 1-7: that effect alone; 8: the composition alone

    char profileError[256];
    vornGLProfile = vornChooseGLProfile(-1, profileError, sizeof profileError);  // VORN_GL=es3 measures es3
    if (vornGLProfile < 0) {
        fprintf(stderr, "%s\n", profileError);
        return 2;
    }
    double cpu0 = cpuMs(), wall0 = wallMs();
    vornUseOffscreen(width, height, 0);
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    setTime(0);
    appState.startPauseMs = 0;
    appStart();
    glFinish();
    printf("size %dx%d, %d frames per figure, %s profile\n", width, height, frames, vornGLProfileName(vornGLProfile));
    printf("start-up: %.0f ms processor, %.0f ms wall\n", cpuMs() - cpu0, wallMs() - wall0);

    // Each effect from four patterns into its stretch of the show (see the "fxnum" track).
    static const double starts[8] = {0, 4, 16, 28, 40, 52, 62, 74};
    printf("%-12s %12s %12s %12s %14s\n", "", "cpu ms/frame", "wall ms/frame", "main thread", "page faults");
    for (int fx = 1; fx <= 7; fx++) {
        if (!effects.frames[fx] || (only && fx != only)) continue;
        Cost c = effectCost(fx, starts[fx], frames);
        printf("effect %d     %12.1f %12.1f %12.1f %14.0f\n", fx, c.cpu, c.wall, c.main, c.faults);
    }
    if (only && only != 8) {
        appShutdown();
        return 0;
    }
    // Pattern 40: no text overlay; the strobe is at 0 after its flash at 36.
    Cost c = compositionCost(40, frames);
    printf("composition  %12.1f %12.1f\n", c.cpu, c.wall);
    // Pattern 2: the title overlay is on.
    c = compositionCost(2, frames);
    printf("comp.+text   %12.1f %12.1f\n", c.cpu, c.wall);
    c = passCost(false, frames);
    printf("one quad     %12.1f %12.1f   (a full-window textured quad added, fixed function)\n", c.cpu, c.wall);
    c = passCost(true, frames);
    printf("one program  %12.1f %12.1f   (a full-window pass of the grading program)\n", c.cpu, c.wall);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    appShutdown();
    return 0;
}
