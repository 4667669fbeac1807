#include "demo/noiseparticles.h"

#include "engine/state.h"

void noiseParticlesInit() {}

// Not built yet: the slot shows black, as an empty slot does.
void noiseParticlesRender(float) { vornResetState(&vornBlack); }
