// The box renderer's figures: vornRadixsort against std::stable_sort on 262,144 random
// keys, and the processor time of one 1,728-box batch (a 12 x 12 x 12 lattice) drawn
// headless: building its vertex arrays, and the whole call with the GL submission.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/options.h"
#include "app/startup.h"
#include "base/memory.h"
#include "engine/boxes.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/platform.h"

// Processor time of the calling thread alone: time spent waiting, or work done by other threads,
// is not in it.
static double threadCpu() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A steady clock never steps back, so differences between two readings hold even if the system
// time is changed.
static double wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sorts its own copy and needs at least one value. With 21 runs it picks element 10, with 51
// element 25, the exact middle, so a few slow runs do not shift the figure.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main() {
    // Sort: keys spread over both signs and many magnitudes, like depths around a camera.
    const int n = VORN_SORT_KEYS;
    std::vector<SortKey> input(n);
    uint32_t state = 1;
    for (int i = 0; i < n; i++) {
        state = state * 69069 + 1;
        // Reading the state as signed gives both signs, and dividing by 2^26 puts the keys between
        // about -32 and 32. The index records the original position for the order check below.
        input[i] = SortKey{((int32_t)state) / 65536.0f / 1024.0f, i};
    }
    std::vector<double> radix, stable;
    std::vector<SortKey> work(n);
    for (int run = 0; run < 21; run++) {
        // Both sorts start each run from the same unsorted input, copied before the clock is read.
        memcpy(sortKeys, input.data(), n * sizeof(SortKey));
        double t0 = threadCpu();
        vornRadixsort(n);
        radix.push_back(threadCpu() - t0);

        work = input;
        t0 = threadCpu();
        std::stable_sort(work.begin(), work.end(), [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
        stable.push_back(threadCpu() - t0);
    }
    bool same = true;
    // Compares indices, not keys, so equal keys that changed places also count as a difference.
    // The arrays hold the last run's results.
    for (int i = 0; i < n; i++) same &= sortKeys[i].index == work[i].index;
    double r = median(radix), s = median(stable);
    printf("sort of %d keys (median of 21, processor time): vornRadixsort %.3f ms, std::stable_sort %.3f ms, "
           "ratio %.2f (%s)\n",
           n, r * 1e3, s * 1e3, s / r, same ? "same order" : "ORDER DIFFERS");

    // One batch of the lattice: 1,728 boxes with attribA, as the morphing heads draw it.
    vornUseOffscreen(256, 144, 0);
    vornInit();

    const int count = 1728;
    std::vector<float> positions(3 * count), directions(3 * count), attribA(3 * count);
    for (int i = 0; i < count; i++) {
        // Splits the index into lattice coordinates: i = 1000 gives x = 4, y = 83 % 12 = 11 and z
        // = 6.
        int x = i % 12, y = (i / 12) % 12, z = i / 144;
        // Subtracting 5.5 centres the range 0..11, so x and z run from -1.1 to 1.1, and y from
        // -1.2 to 1.0.
        positions[3 * i] = (x - 5.5f) * 0.2f;
        positions[3 * i + 1] = (y - 5.5f) * 0.2f - 0.1f;
        positions[3 * i + 2] = (z - 5.5f) * 0.2f;
        // The other two components keep the vector's initial 0, so each direction is (0, 1, 0).
        directions[3 * i + 1] = 1.0f;
        attribA[3 * i] = (float)x;
        attribA[3 * i + 1] = (float)y;
        attribA[3 * i + 2] = (float)z;
    }
    Camera camera = vornOrbitCamera(0.25f, 4.0f);
    camera.eye[1] = 1.5f;
    vornResetState(&vornBlack);
    vornApplyCamera(camera);

    for (int sorted = 0; sorted < 2; sorted++) {
        std::vector<double> build, draw, drawWall;
        for (int run = 0; run < 51; run++) {
            // A mark for the arena: tmpfree returns to it after the clock has stopped, so scratch
            // memory cannot pile up over the runs.
            void* mark = tempmalloc(0);
            BoxBatch batch;
            double t0 = threadCpu();
            vornBuildBoxBatch(positions.data(), directions.data(), nullptr, nullptr, attribA.data(), nullptr, count,
                              0.1f, 0.1f, 0.1f, camera, 0, sorted, &batch);
            build.push_back(threadCpu() - t0);
            tmpfree(mark);

            // Finishes earlier GL work before the clocks start. The second glFinish comes after
            // the processor time is taken, so only the wall figure includes waiting for the
            // drawing.
            glFinish();
            t0 = threadCpu();
            double w0 = wall();
            vornDrawBoxes(positions.data(), directions.data(), nullptr, nullptr, attribA.data(), nullptr, count, 0.1f,
                          0.1f, 0.1f, camera, 0, sorted, 0x80);
            draw.push_back(threadCpu() - t0);
            glFinish();
            drawWall.push_back(wall() - w0);
        }
        printf("batch of %d boxes, depthSort %d (median of 51): vertex arrays %.3f ms processor; "
               "vornDrawBoxes %.3f ms processor on the calling thread, %.3f ms wall until glFinish returns\n",
               count, sorted, median(build) * 1e3, median(draw) * 1e3, median(drawWall) * 1e3);
    }
    return 0;
}
