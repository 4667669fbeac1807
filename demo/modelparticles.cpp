#include "demo/modelparticles.h"

#include "engine/state.h"

void modelParticlesInit() {}

// Not built yet: the slot shows black, as an empty slot does.
void modelParticlesRender(float) { vornResetState(&vornBlack); }
