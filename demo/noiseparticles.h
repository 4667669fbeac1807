// Effect 5: a million noise-sampled points deforming in front of a panorama sky.
// The points fill a ball by rejection sampling against integer value noise at start-up;
// each frame draws them as matte sprites and moves them with one "deform2" pass.
#pragma once

#include "demo/particles.h"

enum {
    NOISE_POINTS = 1048576,     // points of the cloud: a full 1024 x 1024 position target
    NOISE_PERMUTATION = 1024,
};

// Permutation of 0..1023 behind the noise, built from 1024 vornRand draws on first use.
extern int noisePermutation[NOISE_PERMUTATION];
extern int noisePermutationBuilt;

// Value at a lattice point, 0..1023.
int noiseLattice(int i, int j, int k);
// Smoothstep-weighted blend of the eight lattice values around (x, y, z), coordinates in fixed
// point with 10 fractional bits (1024 units per cell); 0..1023.
int valueNoise3(int x, int y, int z);

// Rejection sampling of count points into a ball of radius about 768 around the origin, denser
// where the noise is high and towards the centre; each point jittered inside an 8-unit cube.
// Three vornRand draws per candidate, three vornRandf draws per accepted point.
void noiseCloudPoints(float* points, int count);

extern ParticleCloud noiseParticlesCloud;
extern ParticleState noiseParticlesState;

void noiseParticlesInit();
// Queues the points and their grey levels on the start-up job thread; noiseParticlesInit takes
// them. Queue it after every job that draws earlier from the shared random sequence.
void noiseParticlesPrefetch();
void noiseParticlesRender(float pattern);
// The frame's simulation without its drawing (see particleCloudAdvance).
void noiseParticlesAdvance(float pattern);
