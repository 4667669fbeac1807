#include "demo/morph.h"

#include "engine/state.h"

void morphInit() {}

void morphLoadTextures() {}

// Not built yet: the slot shows black, as an empty slot does.
void morphRender(float) { vornResetState(&vornBlack); }
