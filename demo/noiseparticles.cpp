/*
 * Builds a cloud of points by rejection sampling against value noise, gives each a random grey,
 * and draws and moves them as particles over a sky picture. The point work runs as a job, queued
 * ahead or redone at start-up, which then feeds the arrays to the particle state and cloud.
 * Permutation, points and greys draw on one shared random sequence, so a change in the number or
 * order of draws alters what follows.
 */
#include "demo/noiseparticles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/jobs.h"
#include "base/memory.h"
#include "base/random.h"
#include "demo/particlecloud_frame.h"
#include "demo/timeline.h"
#include "engine/post.h"
#include "engine/shader.h"
#include "engine/texture.h"

int noisePermutation[NOISE_PERMUTATION];
int noisePermutationBuilt = 0;

ParticleCloud noiseParticlesCloud;
ParticleState noiseParticlesState;
static FrameStep frameStep;
static Texture* skyTexture;

static void buildPermutation() {
    int* p = noisePermutation;
    for (int i = 0; i < NOISE_PERMUTATION; i++) p[i] = i;
    for (int i = 0; i < NOISE_PERMUTATION; i++) {
        int r = vornRand() & 1023;
        int swap = p[i];
        p[i] = p[r];
        p[r] = swap;
    }
    noisePermutationBuilt = 1;
}

// Hashes k, then j, then i through the table. The masks wrap negative and large coordinates alike,
// so the lattice repeats every 1024 cells on each axis.
int noiseLattice(int i, int j, int k) {
    if (!noisePermutationBuilt) buildPermutation();
    const int* p = noisePermutation;
    return p[(p[(p[k & 1023] + j) & 1023] + i) & 1023];
}

// 3f^2 - 2f^3 in 10-bit fixed point.
static int fade(int f) { return ((1536 - f) * f * f) >> 19; }

// Bilinear blend of four corners. The weights add up to 2^20 and the shift takes off 15 bits,
// leaving five spare bits for the z blend: four corners of 512 give 2^29 >> 15 = 16384. Lattice
// values must stay below 2048 or the sum overflows an int.
static int plane(int ix, int iy, int iz, int sx, int sy) {
    int a = (noiseLattice(ix, iy, iz) * (1024 - sx) + noiseLattice(ix + 1, iy, iz) * sx) * (1024 - sy);
    int b = (noiseLattice(ix, iy + 1, iz) * (1024 - sx) + noiseLattice(ix + 1, iy + 1, iz) * sx) * sy;
    return (a + b) >> 15;
}

// Coordinates carry 10 fraction bits. The z weights add up to 1024 and the last shift removes the
// spare bits: 16384 on both planes gives 2^24 >> 15 = 512, back on the scale of the lattice
// values.
int valueNoise3(int x, int y, int z) {
    if (!noisePermutationBuilt) buildPermutation();
    int sx = fade(x & 1023), sy = fade(y & 1023), sz = fade(z & 1023);
    int ix = x >> 10, iy = y >> 10, iz = z >> 10;
    int plane0 = plane(ix, iy, iz, sx, sy);
    int plane1 = plane(ix, iy, iz + 1, sx, sy);
    return ((1024 - sz) * plane0 + sz * plane1) >> 15;
}

void noiseCloudPoints(float* points, int count) {
    int accepted = 0;
    while (accepted < count) {
        int x = vornRand() % 2048;
        int y = vornRand() % 2048;
        int z = vornRand() % 2048;
        int dx = x - 1024, dy = y - 1024, dz = z - 1024;
        int squared = dx * dx + dy * dy + dz * dz;
        // From 768 units out, 2 - d/512 <= 0.5 and the noise (below 1) cannot lift v above 0.5:
        // such a candidate is refused without the noise. The permutation is still built at the
        // first candidate, so the draws keep their order.
        if (squared >= 768 * 768) {
            if (!noisePermutationBuilt) buildPermutation();
            continue;
        }
        // The factor 8 makes one noise cell 128 units wide, so the cube spans 16 cells per axis.
        int n = valueNoise3(8 * x, 8 * y, 8 * z);
        double d = sqrt((double)squared);
        float v = (float)((2.0 - d / 512.0) * (float)(n / 1024.0));
        // The noise needed rises with distance: n must exceed 256 at the centre and 512 at 512
        // units out. Jitter is drawn for accepted points only, so the number of draws depends on
        // the outcome.
        if (v > 0.5f) {
            float* p = points + 3 * accepted;
            p[0] = (float)dx + 8.0f * vornRandf();
            p[1] = (float)dy + 8.0f * vornRandf();
            p[2] = (float)dz + 8.0f * vornRandf();
            accepted++;
        }
    }
}

// The processor half of the start-up: the points and their grey levels, in that order from the
// shared random sequence (after the model particles' points).
struct NoiseCloud {
    float* positions;
    float* colours;
    ParticleStart start;
};
static NoiseCloud ahead;
static Job aheadJob;

static void makeNoiseCloud(void* arg) {
    NoiseCloud* c = (NoiseCloud*)arg;
    c->positions = (float*)vornMalloc((size_t)NOISE_POINTS * 3 * sizeof(float));
    if (!c->positions) return;
    noiseCloudPoints(c->positions, NOISE_POINTS);
    c->start = particlePrepareStart(c->positions, NOISE_POINTS);
    c->colours = (float*)vornMalloc((size_t)NOISE_POINTS * 4 * sizeof(float));
    // The positions and start are kept, so noiseParticlesInit still creates the state, but no
    // cloud.
    if (!c->colours) return;
    for (int i = 0; i < NOISE_POINTS; i++) {
        float g = 0.5f + 0.5f * vornRandf();
        float* colour = c->colours + 4 * i;
        colour[0] = colour[1] = colour[2] = g;
        colour[3] = 1.0f;
    }
}

// The job fills the static ahead after this call has returned, so nothing else may touch it until
// noiseParticlesInit has waited for the job.
void noiseParticlesPrefetch() {
    if (aheadJob.queued) return;  // the queued one is still to be taken
    ahead = NoiseCloud{};
    jobQueue(&aheadJob, makeNoiseCloud, &ahead, JOB_DRAWS_RANDOM);
}

void noiseParticlesInit() {
    skyTexture = vornLoadTexture("data/kaapeli2k.jpg", nullptr, 0);
    NoiseCloud cloud = {};
    // A job that raised a report is redone here, where the report shows.
    if (jobWait(&aheadJob)) cloud = ahead;
    else {
        free(ahead.positions);
        free(ahead.colours);
        particleFreeStart(&ahead.start);
        jobRedo(&aheadJob, makeNoiseCloud, &cloud);
    }
    // Its pointers now either belong to cloud, which frees them below, or have just been freed.
    ahead = NoiseCloud{};
    memset(&noiseParticlesCloud, 0, sizeof noiseParticlesCloud);
    memset(&noiseParticlesState, 0, sizeof noiseParticlesState);
    frameStep = FrameStep{0, 0, 0};
    if (!cloud.positions) return;

    particleCreateStateFrom(&noiseParticlesState, &cloud.start);
    if (cloud.start.texCoords && cloud.colours)
        noiseParticlesCloud = particleCreateCloud(cloud.positions, cloud.start.texCoords, cloud.colours, 4, NOISE_POINTS);
    // The points live on in the position targets and the vertex buffer from here on.
    free(cloud.colours);
    free(cloud.positions);
    particleFreeStart(&cloud.start);
}

// Built anew on each call because the occlusion radius follows the particle target's width: a
// sixteenth of it, so 64 units at width 1024.
static ParticleCloudLook look(float pattern) {
    return ParticleCloudLook{&vornBlack,
                             skyTexture,
                             shaderVtfssao,
                             0.01f,
                             nullptr,
                             nullptr,
                             300.0f,
                             (float)shared.particleTarget->width * 0.0625f,
                             deform2Pass,
                             pattern};
}

void noiseParticlesRender(float pattern) {
    ParticleCloudLook l = look(pattern);
    const ParticleCloud* cloud = particleCloudReady(&noiseParticlesCloud, &noiseParticlesState);
    particleCloudFrame(&l, cloud, &noiseParticlesState, &frameStep);
}

void noiseParticlesAdvance(float pattern) {
    ParticleCloudLook l = look(pattern);
    const ParticleCloud* cloud = particleCloudReady(&noiseParticlesCloud, &noiseParticlesState);
    particleCloudAdvance(&l, cloud, &noiseParticlesState, &frameStep);
}
