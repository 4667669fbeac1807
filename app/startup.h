// The engine's start-up: the display settings are chosen, the first window opens, the
// capability checks run and replace it with the final window, then the render targets'
// screen, the shader entry points and the white texture are made.
#pragma once

void vornInit();
// What start-up makes in the final window's context once it is current (debug output, the
// render targets' screen, the shader entry points, the alpha check, the white texture):
// the last steps of vornInit, and the first of a context made again (app/suspend.h).
void vornInitContext();
