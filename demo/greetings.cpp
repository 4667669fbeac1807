#include "demo/greetings.h"

#include "engine/state.h"

void greetingsAlloc() {}

void greetingsInit() {}

// Not built yet: the slot shows black, as an empty slot does.
void greetingsRender(float) { vornResetState(&vornBlack); }
