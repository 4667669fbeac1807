#include "demo/cubegrid.h"

#include "engine/state.h"

void cubeGridInit() {}

// Not built yet: the slot shows black, as an empty slot does.
void cubeGridRender(float) { vornResetState(&vornBlack); }
