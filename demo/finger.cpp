#include "demo/finger.h"

#include "engine/state.h"

void fingerInit() {}

// Not built yet: the slot shows black, as an empty slot does.
void fingerRender(float) { vornResetState(&vornBlack); }
