// Resident memory of the whole show, headless: start-up, then a few frames of each of the
// seven effects through the show's own frame (composition included) on the virtual clock,
// with the peak resident set after each step and where the current one lives.
// Usage: bench_memory [WxH] [frames per effect]   defaults 1920x1080, 3 frames; 0 frames: start-up only
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/lifecycle.h"
#include "app/options.h"
#include "app/state.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"

namespace {

double peakMB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident kB of the process by kind of mapping, from /proc/self/smaps.
struct Resident {
    double heap, anonymous, files, total;
};

Resident resident() {
    Resident r = {0, 0, 0, 0};
    FILE* f = fopen("/proc/self/smaps", "r");
    if (!f) return r;
    char line[512];
    int kind = 0;  // 0 heap, 1 anonymous, 2 file
    while (fgets(line, sizeof line, f)) {
        unsigned long kb;
        if (sscanf(line, "Rss: %lu kB", &kb) == 1) {
            double mb = kb / 1024.0;
            (kind == 0 ? r.heap : kind == 1 ? r.anonymous : r.files) += mb;
            r.total += mb;
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [path]".
        char range[64], perms[8], offset[32], dev[16];
        unsigned long inode;
        int used = 0;
        if (sscanf(line, "%63s %7s %31s %15s %lu %n", range, perms, offset, dev, &inode, &used) == 5 &&
            strchr(range, '-')) {
            const char* path = line + used;
            if (strncmp(path, "[heap]", 6) == 0) kind = 0;
            else if (*path == '/' ) kind = 2;
            else kind = 1;
        }
    }
    fclose(f);
    return r;
}

void report(const char* step) {
    Resident r = resident();
    struct mallinfo2 m = mallinfo2();
    printf("%-10s %8.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", step, peakMB(), r.total, r.heap,
           m.uordblks / 1048576.0, m.fordblks / 1048576.0, r.anonymous, r.files);
    fflush(stdout);
}

void setTime(double seconds) {
    audioSetVirtualTime(seconds);
    platformSetVirtualClock(1, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1920, height = 1080;
    if (argc > 1 && sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        fprintf(stderr, "usage: bench_memory [WxH] [frames per effect]\n");
        return 2;
    }
    int frames = argc > 2 ? atoi(argv[2]) : 3;  // 0: start-up only, leaving without freeing
    if (frames < 0) frames = 0;

    vornUseOffscreen(width, height, 0);
    audioSelectDevice(AUDIO_DEVICE_VIRTUAL);
    setTime(0);
    appState.startPauseMs = 0;
    printf("size %dx%d, %d frames per effect; MB\n", width, height, frames);
    // heap: the main heap's resident pages, of which malloc has "in use" handed out and keeps
    // "free" for reuse; anon: other anonymous mappings (large blocks, driver, thread stacks).
    printf("%-10s %8s %9s %9s %9s %9s %9s %9s\n", "", "peak", "resident", "heap", "in use", "free", "anon",
           "files");
    appStart();
    glFinish();
    report("start-up");
    if (frames == 0) _exit(0);  // what is held after start-up shows as not freed to a heap tracer

    // Each effect's stretch of the show begins at these patterns ("fxnum"); four patterns in.
    static const double starts[8] = {0, 4, 16, 28, 40, 52, 62, 74};
    const double rowsPerSecond = 23.2;
    for (int fx = 1; fx <= 7; fx++) {
        for (int i = 0; i < frames; i++) {
            setTime((starts[fx] * 64 + i * 4) / rowsPerSecond);
            appFrame();
        }
        char step[32];
        snprintf(step, sizeof step, "effect %d", fx);
        report(step);
    }
    printf("peak resident memory: %.1f MB\n", peakMB());
    appShutdown();
    return 0;
}
