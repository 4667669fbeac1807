// Effect 2: a cloud of points scattered over a model, deforming and returning, over a panorama sky.
// Scattering runs on the processor at start-up; each frame draws the points as environment-mapped
// sprites from their position texels and moves them with one "deform" pass.
#pragma once

#include "demo/particles.h"
#include "engine/mesh.h"

enum { SCATTER_CAPACITY = 1048576 };  // points one scattering run can hold

// Random points on every triangle of the mesh, in index order: fixedCount points each, or
// trunc(perimeter^2 x density + 1) when fixedCount is 0. Two vornRandf draws per point. Each
// point is pushed normalOffset along its interpolated normal and, when centred, moved by minus
// the mesh centre. positions and normals receive new arrays of count triples. Going past
// SCATTER_CAPACITY is the fatal "oh shite, ran out of bling"; if that returns, the points so
// far are kept.
void scatterPointsOnMesh(const Mesh* mesh, float density, int fixedCount, float** positions, float** normals,
                         int* count, float normalOffset, int centred);

extern ParticleCloud modelParticlesCloud;
extern ParticleState modelParticlesState;

void modelParticlesInit();
// The start-up with another model file.
void modelParticlesLoad(const char* modelPath);
// Queues loading the model and scattering its points on the start-up job thread; the load of
// the same file takes the result. It draws from the shared random sequence.
void modelParticlesPrefetch(const char* modelPath);
void modelParticlesRender(float pattern);
// The frame's simulation without its drawing (see particleCloudAdvance).
void modelParticlesAdvance(float pattern);
