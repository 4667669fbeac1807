#include "demo/worm.h"

#include "engine/state.h"

void wormInit() {}

void wormLoadTextures() {}

// Not built yet: the slot shows black, as an empty slot does.
void wormRender(float) { vornResetState(&vornBlack); }
